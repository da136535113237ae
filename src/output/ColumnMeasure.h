// The columns measured over a part of the input: every column's width and
// type so far, and the largest value count of a record. Each thread of the
// measuring pass keeps one, and the pass merges them at its end.
//
// The list of columns grows only through memory that may be refused
// (TColumnList): where it is refused, the measure throws TMemoryRefused and
// stays as it was, so that the pass can leave the rest of the chunk to a
// thread that has the memory, instead of the new-handler ending the run.
#pragma once
#include "output/ColumnLayout.h"
#include "table/LongValueText.h"
#include "table/ScanSink.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kolvanta {
struct TColumnMeasure;

// Widens the list to hold Column, reserving twice its room (or more) at
// once; TMemoryRefused, the list unchanged, when that is refused.
void GrowColumns(TColumnMeasure& Measure, std::size_t Column);

// MeasureValue for the value of a piece longer than the window: its length
// widens the column, counted without holding it, and only a value short
// enough to be an integer (MaxIntegerLength) is read whole, into a small
// room of its own, for the integer test.
void MeasureLongValue(TColumnState& Column, TLongValueText& Text);

struct TMeasureCursor;

// Makes the column numeric: out of line, as it happens at most once a
// column, so that the measuring cursor need not keep the column's state in
// a register through the integer test.
[[gnu::cold, gnu::noinline]] void MarkNumeric(TColumnState& Column);

// The sink of the measuring pass: the columns that have held a non-empty
// value so far, and the largest value count.
struct TColumnMeasure {
    TColumnList Columns;
    std::size_t ColumnCount = 0;

    void TakeValue(std::size_t Column, std::string_view Value);
    // The scan's cursor over a run of plain pieces (table/LineScanner.h).
    TMeasureCursor PlainCursor();
    void TakeLongValue(std::size_t Column, TLongValueText& Text) {
        if (Column >= Columns.size()) {
            GrowColumns(*this, Column);
        }
        MeasureLongValue(Columns[Column], Text);
    }
    void EndRecord(std::size_t ValueCount) { ColumnCount = std::max(ColumnCount, ValueCount); }
};
// A record of ValueCount values raises the measure's largest count, which
// the plain cursors keep in the measure itself: the compiler must not store
// to it unless the record is longer, a compare with memory and a branch
// that is rarely taken, where a copy in the cursor became a load, a
// conditional move and a store for every record.
inline void RaiseColumnCount(TColumnMeasure& Measure, std::size_t ValueCount) {
    if (ValueCount > Measure.ColumnCount) {
        Measure.ColumnCount = ValueCount;
    }
}

// The columns as a run of values needs them, copied out of the measure so
// that they stay in registers; the largest value count stays in the
// measure. It refuses a value beyond the columns, for which the list must
// grow.
struct TMeasureCursor {
    TColumnMeasure& Measure;
    TColumnState* Columns;
    std::size_t Size;

    bool TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Size) [[unlikely]] {
            return false;
        }
        TColumnState& State = Columns[Column];
        WidenColumn(State, Value.size());
        if (!IsNumericColumn(State) && IsPaddedInteger(Value)) [[unlikely]] {
            MarkNumeric(State);
        }
        return true;
    }
    bool EndRecord(std::size_t ValueCount) {
        RaiseColumnCount(Measure, ValueCount);
        return true;
    }
    void Close() {}
};

inline TMeasureCursor TColumnMeasure::PlainCursor() {
    return {*this, Columns.data(), Columns.size()};
}
static_assert(PlainPieceCursor<TMeasureCursor>);
static_assert(ScanSink<TColumnMeasure>);

inline void TColumnMeasure::TakeValue(std::size_t Column, std::string_view Value) {
    if (Column >= Columns.size()) {
        GrowColumns(*this, Column);
    }
    MeasureValue(Columns[Column], Value);
}
} // namespace kolvanta
