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

// The sink of the measuring pass under display widths, measuring into
// Measure.
struct TScreenColumnMeasure {
    TColumnMeasure& Measure;
    // The run of the last character looked up, kept from value to value.
    TWidthRun Run = {};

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
static_assert(ScanSink<TScreenColumnMeasure>);
} // namespace kolvanta
