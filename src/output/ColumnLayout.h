// What the output needs to know of a column, in eight bytes: its width (the
// longest value's length in bytes) and whether it is numeric (one value that
// reads as an integer makes it so). From these the cell layout follows: the
// blanks in front of and after a value, the gap after every column included.
// Measuring, merging and laying out cells are the same functions for every
// way the program converts.
#pragma once
#include "output/IntegerTest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The two blanks that follow every column, the last one included.
inline constexpr std::string_view ColumnGap = "  ";
inline constexpr std::size_t ColumnGapSize = ColumnGap.size();
// What ends every output line.
inline constexpr std::string_view OutputLineBreak = "\r\n";

// The numeric flag in the lowest bit, the width in the others: a value is
// wider than the column when twice its length is more than the state, with
// no flag to take off first.
using TColumnState = std::uint64_t;
inline constexpr TColumnState NumericColumn = 1;

inline TColumnState MakeColumn(std::uint64_t Width, bool Numeric) {
    return Width << 1 | (Numeric ? NumericColumn : 0);
}
inline std::uint64_t ColumnWidth(TColumnState Column) {
    return Column >> 1;
}
inline bool IsNumericColumn(TColumnState Column) {
    return (Column & NumericColumn) != 0;
}

// Widens the column to the value and makes it numeric when the value is an
// integer; an empty value changes nothing. The value is one of the scan's,
// with the bytes after it that IsPaddedInteger may read.
inline void MeasureValue(TColumnState& Column, std::string_view Value) {
    const TColumnState Wider = TColumnState{Value.size()} << 1;
    if (Wider > Column) {
        Column = Wider | (Column & NumericColumn);
    }
    // Once numeric, a column stays so: the test has nothing to add.
    if (!IsNumericColumn(Column) && IsPaddedInteger(Value)) {
        Column |= NumericColumn;
    }
}

// One column measured over two parts of the input.
inline TColumnState MergeColumns(TColumnState First, TColumnState Second) {
    const std::uint64_t Width =
        ColumnWidth(First) > ColumnWidth(Second) ? ColumnWidth(First) : ColumnWidth(Second);
    return MakeColumn(Width, ((First | Second) & NumericColumn) != 0);
}

struct TCellFill {
    std::uint64_t Before = 0;
    // After the value: its fill in a text column, then the column gap.
    std::uint64_t After = 0;
};

// A value of Length bytes (at most the column's width) in its cell: a
// numeric column is filled on the left, a text column on the right.
inline TCellFill LayOutCell(TColumnState Column, std::uint64_t Length) {
    const std::uint64_t Fill = ColumnWidth(Column) - Length;
    // All ones for a numeric column, without a branch: columns of both
    // kinds alternate along every line.
    const std::uint64_t Numeric = 0 - (Column & NumericColumn);
    const std::uint64_t Before = Fill & Numeric;
    return {Before, Fill - Before + ColumnGapSize};
}
} // namespace kolvanta
