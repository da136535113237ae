// What the tests of the line formatters share: columns of a width and a
// type, the values and records handed over to them, a long value read from a
// file as a scan hands it on, a formatter prepared over the columns' cells,
// and the buffer sizes the lines are formatted into.
#pragma once
#include "ScratchInput.h"
#include "output/ColumnLayout.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"
#include "table/LongValueText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta::testing_support {
TColumnState Text(std::uint64_t Width);
TColumnState Number(std::uint64_t Width);

struct TValue {
    std::size_t Column;
    std::string Bytes;
    // Handed over as the value of a piece longer than the window: Bytes is
    // its kept text, read from a file in pieces of four bytes, which cut
    // characters.
    bool Long = false;
};

inline constexpr bool LongValue = true;

struct TRecord {
    std::vector<TValue> Values;
    std::size_t ValueCount;
};

// The cell table of the columns.
TColumnList CellsOf(const std::vector<TColumnState>& Columns);

// A line formatter over the cells of the columns, whose lines go to Output
// through a buffer of Capacity bytes.
struct TPreparedFormatter {
    TPreparedFormatter(const std::vector<TColumnState>& Columns, std::size_t Capacity,
                       TLineOutput& Output);
    TPreparedFormatter(const TPreparedFormatter&) = delete;
    TPreparedFormatter& operator=(const TPreparedFormatter&) = delete;

    TColumnList Cells;
    TLineFormatter Formatter;
    // False when the buffer's memory was refused.
    bool Ready = false;
};

// Every buffer size from the smallest through a line's length to twice it,
// and one that holds every line.
std::vector<std::size_t> BufferCapacities(std::size_t LongestLine);

// The code of the failure that Feed throws; Ok when it throws none.
TextResult CatchFailureCode(const std::function<void()>& Feed);

// Hands the long value over to the formatter as a scan does, read from a
// file of its bytes in pieces of four bytes.
template <typename TFormatter>
void TakeLongValueFromFile(TFormatter& Formatter, const TValue& Value) {
    const TScratchInput Input(Value.Bytes);
    ASSERT_TRUE(Input.Ready());
    TLineScanner Scanner;
    ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Value.Bytes.size(), ';', 4));
    TLongValueText LongText = MakeLongValueText(Scanner, 0, Value.Bytes.size());
    Formatter.TakeLongValue(Value.Column, LongText);
}
} // namespace kolvanta::testing_support
