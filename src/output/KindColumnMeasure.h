// The sink of the measuring pass when every value of a column must be a
// number for it to be numeric (KOLVANTA_NUMBERS=every or decimal): it
// widens the columns of a TColumnMeasure as the measures of its width rule
// do, and notes the kind of each value (output/NumberColumns.h) in the same
// list, so that the pass merges and lays it out as it does the others.
// The values of the input's first record, which most files use as a
// header, widen their columns and are not looked at for their kind.
#pragma once
#include "output/ColumnMeasure.h"
#include "output/NumberColumns.h"
#include "output/ScreenColumnMeasure.h"
#include "table/LongValueText.h"

#include <cstddef>
#include <string_view>

namespace kolvanta {
// The width and, unless Marks is null, the kind of a value longer than the
// window: read once in pieces, counted in bytes or, Screen, in terminal
// columns, and kept for its kind only while it is short enough to be a
// number (MaxIntegerLength).
void MeasureLongValueKind(TColumnState& Column, TLongValueText& Text, bool Screen,
                          const TDecimalMarks* Marks);

// The columns as a run of values needs them, as TMeasureCursor has them,
// for byte widths. It refuses a value beyond them, and every value of the
// first record (Size 0), which the sink's own TakeValue takes.
template <TKindTests Tests> struct TKindCursor {
    TColumnMeasure& Measure;
    TColumnState* Columns;
    std::size_t Size;
    TDecimalMarks Marks;

    bool TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Size) [[unlikely]] {
            return false;
        }
        TColumnState& State = Columns[Column];
        WidenColumn(State, Value.size());
        NoteValueKind<Tests>(State, Value, Marks);
        return true;
    }
    bool EndRecord(std::size_t ValueCount) {
        RaiseColumnCount(Measure, ValueCount);
        return true;
    }
    void Close() {}
};

// Screen: widths count terminal columns (output/DisplayWidth.h).
// Tests: how kinds are tested (NoteValueKind); each rule's scans are
// compiled apart, so that the integers' are left with no test of decimal
// marks.
template <bool Screen, TKindTests Tests> struct TKindColumnMeasure {
    TColumnMeasure& Measure;
    TDecimalMarks Marks;
    // The values taken belong to the input's first record.
    bool FirstRecord = false;
    TWidthRun Run = {};

    void TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Measure.Columns.size()) {
            GrowColumns(Measure, Column);
        }
        TColumnState& State = Measure.Columns[Column];
        if constexpr (Screen) {
            WidenScreenColumn(State, Value, Run);
        } else {
            WidenColumn(State, Value.size());
        }
        if (!FirstRecord) {
            NoteValueKind<Tests>(State, Value, Marks);
        }
    }
    void TakeLongValue(std::size_t Column, TLongValueText& Text) {
        if (Column >= Measure.Columns.size()) {
            GrowColumns(Measure, Column);
        }
        MeasureLongValueKind(Measure.Columns[Column], Text, Screen, FirstRecord ? nullptr : &Marks);
    }
    void EndRecord(std::size_t ValueCount) { Measure.EndRecord(ValueCount); }
    // The scan's cursor over a run of plain pieces (table/LineScanner.h).
    TKindCursor<Tests> PlainCursor() requires(!Screen) {
        return {Measure, Measure.Columns.data(), FirstRecord ? 0 : Measure.Columns.size(), Marks};
    }
};
} // namespace kolvanta
