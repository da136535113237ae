// The measures of the columns when widths count terminal columns
// (DisplayWidth) rather than bytes, so that a table of any script lines up
// on a screen: the same column list, numeric flag and value count as a
// TColumnMeasure's, kept in one, so that the measuring pass merges and
// lays them out as it does the others. Only a value's width differs; the
// integer test reads the same bytes.
#pragma once
#include "output/ColumnLayout.h"
#include "output/ColumnMeasure.h"
#include "output/DisplayWidth.h"
#include "table/LongValueText.h"
#include "table/ScanSink.h"

#include <cstddef>
#include <string_view>

namespace kolvanta {
// Widens the column to the value's width on a terminal, its characters
// looked up from Run on.
[[gnu::always_inline]] inline void WidenScreenColumn(TColumnState& Column, std::string_view Value,
                                                     TWidthRun& Run) {
    // A value no longer in bytes than the column is wide cannot widen it,
    // nor one whose width is bound to fit, and most values do not: the
    // width is only counted when it might.
    if (MayWiden(Column, Value.size()) && MayWiden(Column, ScannedWidthBound(Value))) {
        WidenColumn(Column, ScannedValueWidth(Value, Run));
    }
}

// MeasureValue with the value's width on a terminal, its characters looked
// up from Run on.
inline void MeasureScreenValue(TColumnState& Column, std::string_view Value, TWidthRun& Run) {
    WidenScreenColumn(Column, Value, Run);
    if (!IsNumericColumn(Column) && IsPaddedInteger(Value)) {
        Column |= NumericColumn;
    }
}

// MeasureScreenValue for the value of a piece longer than the window, read
// once in pieces: their widths are summed across characters that a piece
// cuts, and a value short enough to be an integer is kept for the test.
void MeasureLongScreenValue(TColumnState& Column, TLongValueText& Text);

// WidenScreenColumn for a value that may widen the column by its length,
// out of line: after the first lines of a column few values do, and the
// measuring cursor keeps its registers for the others.
[[gnu::noinline]] void WidenScreenColumnApart(TColumnState& Column, std::string_view Value,
                                              TWidthRun& Run);

struct TScreenMeasureCursor;

// The sink of the measuring pass under display widths, measuring into
// Measure.
struct TScreenColumnMeasure {
    TColumnMeasure& Measure;
    // The run of the last character looked up, kept from value to value.
    TWidthRun Run = {};

    // The scan's cursor over a run of plain pieces (table/LineScanner.h).
    TScreenMeasureCursor PlainCursor();

    // Inlined into the scan loop always: left to itself, the compiler
    // called it for every value.
    [[gnu::always_inline]] void TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Measure.Columns.size()) {
            GrowColumns(Measure, Column);
        }
        MeasureScreenValue(Measure.Columns[Column], Value, Run);
    }
    void TakeLongValue(std::size_t Column, TLongValueText& Text) {
        if (Column >= Measure.Columns.size()) {
            GrowColumns(Measure, Column);
        }
        MeasureLongScreenValue(Measure.Columns[Column], Text);
    }
    void EndRecord(std::size_t ValueCount) { Measure.EndRecord(ValueCount); }
};

// The columns as a run of values needs them, as TMeasureCursor has them for
// byte widths. No value is wider on a terminal than in bytes, so one no
// longer than the column in bytes leaves it as it is, and only a value that
// may widen it has its width counted (WidenScreenColumnApart): most values
// cost what they cost in bytes. It refuses a value beyond the columns, for
// which the list must grow.
struct TScreenMeasureCursor {
    TColumnMeasure& Measure;
    TColumnState* Columns;
    std::size_t Size;
    // The sink's run of characters, for the values whose widths are
    // counted.
    TWidthRun& Run;

    bool TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Size) {
            return false;
        }
        TColumnState& State = Columns[Column];
        if (MayWiden(State, Value.size())) [[unlikely]] {
            WidenScreenColumnApart(State, Value, Run);
        }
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

inline TScreenMeasureCursor TScreenColumnMeasure::PlainCursor() {
    return {Measure, Measure.Columns.data(), Measure.Columns.size(), Run};
}
static_assert(PlainPieceCursor<TScreenMeasureCursor>);
static_assert(ScanSink<TScreenColumnMeasure>);
} // namespace kolvanta
