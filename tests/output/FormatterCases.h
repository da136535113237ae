// What the tests of the two line formatters share, the one that counts
// bytes and the one that counts terminal columns: columns of a width and a
// type, the values and records handed over to them as a scan hands them on
// (a long value read from a file in pieces), a formatter prepared over the
// columns' cells, the lines it hands on, and the tables of cases that run
// both over buffers of every size.
#pragma once
#include "ScratchInput.h"
#include "TestSupport.h"
#include "output/ColumnLayout.h"
#include "output/LineFormatter.h"
#include "output/ScreenLineFormatter.h"
#include "table/LineScanner.h"
#include "table/LongValueText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

// Every hand-on kept apart, to see where the buffers end.
struct TCollectedLines final : TLineOutput {
    std::vector<std::string> HandOns;

    void TakeLines(const char* Lines, std::size_t Size) override;
    std::string Bytes() const;
};

// A line formatter over the cells of the columns, whose lines go to Output
// through a buffer of Capacity bytes.
struct TPreparedFormatter {
    TPreparedFormatter(const std::vector<TColumnState>& Columns, std::size_t Capacity,
                       TLineOutput& Output);
    TPreparedFormatter(const TPreparedFormatter&) = delete;
    TPreparedFormatter& operator=(const TPreparedFormatter&) = delete;

    TColumnList Cells;
    // None when no line fits whole in the buffer.
    TShortPlaceList Places;
    TLineFormatter Formatter;
    // False when the buffer's memory was refused.
    bool Ready = false;
};

// The formatters the cases run on.
template <typename TFormatter>
concept LineFormatterKind =
    std::is_same_v<TFormatter, TLineFormatter> || std::is_same_v<TFormatter, TScreenLineFormatter>;

// A formatter of the kind asked for over the columns, its lines collected
// through a buffer of Capacity bytes: the prepared line formatter itself,
// or a screen formatter that writes into its buffer.
template <LineFormatterKind TFormatter> struct TFormatterRun {
    TFormatterRun(const std::vector<TColumnState>& Columns, std::size_t Capacity)
        : Prepared(Columns, Capacity, Collected), Formatter(Prepared.Formatter) {}
    TFormatterRun(const TFormatterRun&) = delete;
    TFormatterRun& operator=(const TFormatterRun&) = delete;

    TCollectedLines Collected;
    TPreparedFormatter Prepared;
    std::conditional_t<std::is_same_v<TFormatter, TLineFormatter>, TLineFormatter&, TFormatter>
        Formatter;
};

// Hands on what waits in the buffer.
inline void Flush(TLineFormatter& Formatter) {
    FlushFormatter(Formatter);
}
inline void Flush(TScreenLineFormatter& Screen) {
    FlushScreenFormatter(Screen);
}

// The readable bytes a scan leaves after a value, which the formatter may
// read in its fixed-size copies: for the bytes' formatter '#', which must
// never reach the output; for the screen's, high bytes that would change
// the value's width, were they counted.
inline std::string BytesAfterValue(const TLineFormatter&) {
    return std::string(ValuePadding, '#');
}
inline std::string BytesAfterValue(const TScreenLineFormatter&) {
    std::string Bytes;
    for (std::size_t Index = 0; Index < ValuePadding / 2; ++Index) {
        Bytes += "\xCC\x81";
    }
    return Bytes;
}

// Every buffer size from the smallest through a line's length to twice it,
// and one that holds every line.
std::vector<std::size_t> BufferCapacities(std::size_t LongestLine);

// The code of the failure that Feed throws; Ok when it throws none.
TextResult CatchFailureCode(const std::function<void()>& Feed);

// Hands the long value over to the formatter as a scan does, read from a
// file of its bytes in pieces of four bytes.
template <LineFormatterKind TFormatter>
void TakeLongValueFromFile(TFormatter& Formatter, const TValue& Value) {
    const TScratchInput Input(Value.Bytes);
    ASSERT_TRUE(Input.Ready());
    TLineScanner Scanner;
    ASSERT_TRUE(PrepareScanner(Scanner, Input.Source(), Value.Bytes.size(), ';', 4));
    TLongValueText LongText = MakeLongValueText(Scanner, 0, Value.Bytes.size());
    Formatter.TakeLongValue(Value.Column, LongText);
}

// Hands the value over as a scan does: a long one read from a file in
// pieces, a short one followed by readable bytes of its own.
template <LineFormatterKind TFormatter> void HandOver(TFormatter& Formatter, const TValue& Value) {
    if (Value.Long) {
        TakeLongValueFromFile(Formatter, Value);
        return;
    }
    const std::string Stored = Value.Bytes + BytesAfterValue(Formatter);
    Formatter.TakeValue(Value.Column, std::string_view(Stored.data(), Value.Bytes.size()));
}

// Columns, the records handed over, and the lines expected.
struct TLayoutCase {
    const char* Name;
    std::vector<TColumnState> Columns;
    std::vector<TRecord> Records;
    std::string Expected;
};

// The longest of the lines.
std::size_t LongestLine(const std::string& Lines);

// Formats every case into buffers of every size from the smallest through
// its longest line to one that holds every line, and expects its lines,
// handed on in parts no longer than the buffer (or a line break), every
// line whole once the buffer holds one.
template <LineFormatterKind TFormatter> void ExpectLayouts(std::span<const TLayoutCase> Cases) {
    for (const TLayoutCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::size_t Longest = LongestLine(Case.Expected);
        for (const std::size_t Capacity : BufferCapacities(Longest)) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            TFormatterRun<TFormatter> Run(Case.Columns, Capacity);
            EXPECT_TRUE(Run.Prepared.Ready);
            for (const TRecord& Record : Case.Records) {
                for (const TValue& Value : Record.Values) {
                    HandOver(Run.Formatter, Value);
                }
                Run.Formatter.EndRecord(Record.ValueCount);
            }
            Flush(Run.Formatter);
            const std::string Bytes = Run.Collected.Bytes();
            EXPECT_EQ(Bytes, Case.Expected) << DescribeBytes(Bytes) << "\n"
                                            << DescribeBytes(Case.Expected);
            for (const std::string& Part : Run.Collected.HandOns) {
                EXPECT_LE(Part.size(), std::max<std::size_t>(Capacity, 2));
                if (Capacity >= Longest) {
                    EXPECT_TRUE(Part.ends_with("\r\n")) << DescribeBytes(Part);
                }
            }
        }
    }
}

// What a formatter is fed, and the failure that must end it.
template <LineFormatterKind TFormatter> struct TRefusal {
    const char* Name;
    std::function<void(TFormatter&)> Feed;
    TextResult Code = TextResult::InvalidInput;
};

// Feeds every case to a formatter over the columns, in a buffer of one
// byte, of a few and of one that holds every line, and expects its failure.
template <LineFormatterKind TFormatter>
void ExpectRefusals(const std::vector<TColumnState>& Columns,
                    std::span<const TRefusal<TFormatter>> Cases) {
    for (const TRefusal<TFormatter>& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const std::size_t Capacity : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            TFormatterRun<TFormatter> Run(Columns, Capacity);
            ASSERT_TRUE(Run.Prepared.Ready);
            EXPECT_EQ(CatchFailureCode([&] { Case.Feed(Run.Formatter); }), Case.Code);
        }
    }
}
} // namespace kolvanta::testing_support
