// What the output needs to know of a column, in eight bytes: its width (the
// longest value's length, in bytes, or under display widths in terminal
// columns: output/DisplayWidth.h) and whether it is numeric (one value that
// reads as an integer makes it so). From these the cell layout follows: the
// blanks in front of and after a value, the gap after every column included.
// Measuring, merging and laying out cells are the same functions for every
// way the program converts.
#pragma once
#include "bytes/MemoryBlock.h"
#include "output/IntegerTest.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kolvanta {
// The two blanks that follow every column, the last one included.
inline constexpr std::string_view ColumnGap = "  ";
inline constexpr std::size_t ColumnGapSize = ColumnGap.size();
// What ends every output line.
inline constexpr std::string_view OutputLineBreak = "\r\n";

// The numeric flag in the lowest bit, two more flags for the kinds of value
// met (output/NumberColumns.h), the width above them: a value is wider than
// the column when its length shifted up past the flags is more than the
// state, with no flag to take off first.
using TColumnState = std::uint64_t;
inline constexpr TColumnState NumericColumn = 1;
inline constexpr unsigned ColumnFlagBits = 3;
inline constexpr TColumnState ColumnFlags = (TColumnState{1} << ColumnFlagBits) - 1;

// A list of columns, or of cells: its room may be refused (TMemoryRefused),
// as a list grows on any thread.
using TColumnList = std::vector<TColumnState, TRefusableAllocator<TColumnState>>;

inline TColumnState MakeColumn(std::uint64_t Width, bool Numeric) {
    return Width << ColumnFlagBits | (Numeric ? NumericColumn : 0);
}
inline std::uint64_t ColumnWidth(TColumnState Column) {
    return Column >> ColumnFlagBits;
}
inline bool IsNumericColumn(TColumnState Column) {
    return (Column & NumericColumn) != 0;
}

// Makes the column at least Width wide, its flags kept.
inline void WidenColumn(TColumnState& Column, std::uint64_t Width) {
    const TColumnState Wider = TColumnState{Width} << ColumnFlagBits;
    if (Wider > Column) {
        Column = Wider | (Column & ColumnFlags);
    }
}
// Whether a value of Width could widen the column.
inline bool MayWiden(TColumnState Column, std::uint64_t Width) {
    return TColumnState{Width} << ColumnFlagBits > Column;
}

// Widens the column to the value and makes it numeric when the value is an
// integer; an empty value changes nothing. The value is one of the scan's,
// with the bytes after it that IsPaddedInteger may read.
inline void MeasureValue(TColumnState& Column, std::string_view Value) {
    WidenColumn(Column, Value.size());
    // Once numeric, a column stays so: the test has nothing to add.
    if (!IsNumericColumn(Column) && IsPaddedInteger(Value)) {
        Column |= NumericColumn;
    }
}

// One column measured over two parts of the input.
inline TColumnState MergeColumns(TColumnState First, TColumnState Second) {
    const std::uint64_t Width =
        ColumnWidth(First) > ColumnWidth(Second) ? ColumnWidth(First) : ColumnWidth(Second);
    return Width << ColumnFlagBits | ((First | Second) & ColumnFlags);
}

// The line of the writing pass, laid out once: for every column where its
// cell begins in the line, shifted up by one, with the numeric flag in the
// lowest bit, and one entry more for where the line break begins. A cell's
// width follows from where the next one begins, so that a value finds its
// place with no running sum along the line.
using TCellStart = std::uint64_t;

inline std::uint64_t CellOffset(TCellStart Cell) {
    return Cell >> 1;
}

// Turns the measured columns into the cell table of their line, in place,
// one entry longer.
void LayOutCells(TColumnList& Columns);

// The length of every output line, line break included, from the cell
// table of ColumnCount columns.
inline std::uint64_t OutputLineLength(const TCellStart* Cells, std::size_t ColumnCount) {
    return CellOffset(Cells[ColumnCount]) + OutputLineBreak.size();
}

// Where a value of Length bytes (at most the column's width) goes in the
// line: a numeric column is filled on the left, a text column on the right.
// The cell is Cells[Column]; the width is checked against the next cell.
// False when the value is wider than its column.
inline bool PlaceValue(const TCellStart* Cells, std::size_t Column, std::uint64_t Length,
                       std::uint64_t& At) {
    const TCellStart Cell = Cells[Column];
    const std::uint64_t Start = CellOffset(Cell);
    const std::uint64_t End = CellOffset(Cells[Column + 1]) - ColumnGapSize;
    // A numeric value ends where its cell ends. Written as a select, which
    // compiles to a conditional move: columns of both kinds alternate along
    // every line, so a branch would often be mispredicted.
    At = (Cell & NumericColumn) != 0 ? End - Length : Start;
    return Length <= End - Start;
}

// A cell as short values find it in a line whole in a buffer: where a text
// value begins and a numeric value ends, the bits to take a numeric value's
// length off with, and how long a value placed so may be, in one word per
// column. A value then finds its place with one compare and one
// subtraction, and no select. Made from the cell table once, after the
// layout, and shared by every thread that formats lines.
struct TShortPlace {
    // The longest value placed so: the cell's width, or less. A longer one
    // is placed by the cell table (PlaceValue), which knows whether it fits.
    std::uint8_t Limit = 0;
    // All bits set in a numeric cell, none in a text cell.
    std::int8_t Mask = 0;
    std::uint16_t Unused = 0;
    std::uint32_t Base = 0;
};
static_assert(sizeof(TShortPlace) == sizeof(std::uint64_t));

// A list of short places: its room may be refused (TMemoryRefused).
using TShortPlaceList = std::vector<TShortPlace, TRefusableAllocator<TShortPlace>>;

// The short places of the cell table of ColumnCount columns, for values of
// up to Longest bytes (at most 255). A line too long for their bases has
// none: every Limit is 0. TMemoryRefused when the list's room is refused.
TShortPlaceList PlaceShortValues(const TCellStart* Cells, std::size_t ColumnCount,
                                 std::uint64_t Longest);

// PlaceValue for a value of at most its short place's Limit; false, At
// unset, for a longer value, which may still fit its cell.
inline bool PlaceShortValue(const TShortPlace* Places, std::size_t Column, std::uint64_t Length,
                            std::uint64_t& At) {
    const TShortPlace& Place = Places[Column];
    if (Length > Place.Limit) {
        return false;
    }
    At = Place.Base - (Length & static_cast<std::uint64_t>(std::int64_t{Place.Mask}));
    return true;
}
} // namespace kolvanta
