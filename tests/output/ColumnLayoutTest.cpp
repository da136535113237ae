// The column layout on its own: a column's width and type kept in one state,
// widened by the values measured and merged over two parts of the input, and
// the cell table of the output line that follows, in which every value finds
// its place: numeric cells filled from the right, text cells from the left,
// and a value wider than its cell refused.
#include "output/ColumnLayout.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
// Shorthand for a text column state in the case tables: the width with the numeric flag clear.
TColumnState Text(std::uint64_t Width) {
    return MakeColumn(Width, false);
}
// The same with the flag set. The case tables state their expected columns with these two helpers,
// so they rest on MakeColumn, which has a test of its own below.
TColumnState Number(std::uint64_t Width) {
    return MakeColumn(Width, true);
}

// The cell table of the columns.
std::vector<TCellStart> CellsOf(const std::vector<TColumnState>& Columns) {
    // LayOutCells works in place: the list goes in holding one width and type for each column and
    // comes out holding cell starts, with one entry added at the end. The copy leaves the caller's
    // columns as they were, so a test can still ask for their count.
    TColumnList Cells(Columns.begin(), Columns.end());
    LayOutCells(Cells);
    return std::vector<TCellStart>(Cells.begin(), Cells.end());
}

// Width and type share one integer, with ColumnFlagBits of its 64 bits kept from the width. The
// largest width is therefore tried with the flag both set and clear: a width that ran into the
// flag, or a flag that ran into the width, would show in one of the two reads.
TEST(MakeColumn, KeepsWidthAndTypeApart) {
    struct TCase {
        std::uint64_t Width;
        bool Numeric;
    };
    const TCase Cases[] = {
        {0, false},
        {0, true},
        {1, false},
        {1, true},
        {255, true},
        // Beyond 32 bits, and the widest a state holds.
        {(std::uint64_t{1} << 40) + 3, false},
        {(std::uint64_t{1} << (64 - ColumnFlagBits)) - 1, true},
        {(std::uint64_t{1} << (64 - ColumnFlagBits)) - 1, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "width " << Case.Width << ", numeric " << Case.Numeric);
        const TColumnState Column = MakeColumn(Case.Width, Case.Numeric);
        EXPECT_EQ(ColumnWidth(Column), Case.Width);
        EXPECT_EQ(IsNumericColumn(Column), Case.Numeric);
    }
}

// The width only grows and the flag is only ever set. One integer makes the column numeric for
// good: Number(2) that then meets "abc" becomes Number(3), not Text(3). A sign or a leading $
// belongs to the integer and counts in its width, so "$FF" takes 3.
TEST(MeasureValue, WidensToTheLongestValueAndStaysNumeric) {
    struct TCase {
        const char* Name;
        TColumnState Before;
        std::string Value;
        TColumnState Expected;
    };
    const TCase Cases[] = {
        {"an empty value changes nothing", Text(3), "", Text(3)},
        {"an empty value leaves width 0", Text(0), "", Text(0)},
        {"a longer text value widens", Text(2), "abcd", Text(4)},
        {"a shorter text value does not narrow", Text(5), "ab", Text(5)},
        {"a value as wide as the column", Text(3), "abc", Text(3)},
        {"an integer makes the column numeric", Text(5), "-12", Number(5)},
        {"an integer widens and makes numeric", Text(1), "$FF", Number(3)},
        {"text does not take the flag away", Number(2), "abc", Number(3)},
        {"a decimal is text", Text(0), "1.5", Text(3)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Followed by readable bytes, as every value of a scan.
        const std::string Stored = Case.Value + std::string(IntegerPadding, '#');
        TColumnState Column = Case.Before;
        // The view ends where the value ends, so the padding may be read but must not count: a #
        // taken into the value would widen the column or turn an integer into text.
        MeasureValue(Column, std::string_view(Stored.data(), Case.Value.size()));
        EXPECT_EQ(ColumnWidth(Column), ColumnWidth(Case.Expected));
        EXPECT_EQ(IsNumericColumn(Column), IsNumericColumn(Case.Expected));
    }
}

// Width and type merge independently: the larger width wins, and the flag is set if either side
// has it, even when that side is the narrower. Text(6) with Number(1) gives Number(6), and a
// numeric column of width 0 still passes its flag on.
TEST(MergeColumns, TakesTheWiderAndNumericFromEither) {
    struct TCase {
        const char* Name;
        TColumnState First;
        TColumnState Second;
        TColumnState Expected;
    };
    const TCase Cases[] = {
        {"two text columns", Text(3), Text(7), Text(7)},
        {"two numeric columns", Number(4), Number(2), Number(4)},
        {"numeric and a wider text", Number(2), Text(9), Number(9)},
        {"text and a narrower numeric", Text(6), Number(1), Number(6)},
        {"numeric of width 0 and text", Number(0), Text(5), Number(5)},
        {"both of width 0", Text(0), Text(0), Text(0)},
        {"the same widths", Text(4), Number(4), Number(4)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Parts merge in whatever order the threads finish.
        for (const bool Swapped : {false, true}) {
            SCOPED_TRACE(Swapped ? "second first" : "first first");
            const TColumnState Merged = Swapped ? MergeColumns(Case.Second, Case.First)
                                                : MergeColumns(Case.First, Case.Second);
            EXPECT_EQ(ColumnWidth(Merged), ColumnWidth(Case.Expected));
            EXPECT_EQ(IsNumericColumn(Merged), IsNumericColumn(Case.Expected));
        }
    }
}

TEST(LayOutCells, PutsEveryCellAfterTheOneBeforeAndItsGap) {
    struct TCell {
        std::uint64_t Offset;
        bool Numeric;
    };
    struct TCase {
        const char* Name;
        std::vector<TColumnState> Columns;
        // One entry more than columns: the last is where the line break begins.
        std::vector<TCell> Expected;
    };
    // Each start is the one before plus that cell's width and a gap of 2. For widths 4, 3, 1 and 2
    // that gives 0, 6, 11, 14 and 18. The last column has a gap after it too, and a cell of width
    // 0 still takes up its gap.
    const TCase Cases[] = {
        {"no column", {}, {{0, false}}},
        {"one text column", {Text(3)}, {{0, false}, {5, false}}},
        {"one numeric column", {Number(3)}, {{0, true}, {5, false}}},
        {"text and numeric alternating",
         {Text(4), Number(3), Text(1), Number(2)},
         {{0, false}, {6, true}, {11, false}, {14, true}, {18, false}}},
        {"columns of width 0",
         {Text(0), Number(0), Text(2)},
         {{0, false}, {2, true}, {4, false}, {8, false}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<TCellStart> Cells = CellsOf(Case.Columns);
        // The loop below indexes both lists by the size of Cells, so a difference in size has to
        // end the test here.
        ASSERT_EQ(Cells.size(), Case.Expected.size());
        for (std::size_t Index = 0; Index < Cells.size(); ++Index) {
            SCOPED_TRACE(testing::Message() << "entry " << Index);
            EXPECT_EQ(CellOffset(Cells[Index]), Case.Expected[Index].Offset);
            // A cell start carries the same flag bit as a column state, which CellOffset leaves
            // out. The closing entry belongs to no column, so its flag stays clear even after a
            // numeric column.
            EXPECT_EQ((Cells[Index] & NumericColumn) != 0, Case.Expected[Index].Numeric);
        }
        // The column count is the index of the closing entry, so the line length is that entry's
        // offset plus the line break.
        EXPECT_EQ(OutputLineLength(Cells.data(), Case.Columns.size()),
                  Case.Expected.back().Offset + OutputLineBreak.size());
    }
}

TEST(PlaceValue, AlignsNumericRightAndTextLeftWithinTheCell) {
    // Cells start at 0, 5, 11, 13 and 18; the line break at 25.
    const std::vector<TCellStart> Cells =
        CellsOf({Text(3), Number(4), Text(0), Number(3), Number(5)});
    struct TCase {
        const char* Name;
        std::size_t Column;
        std::uint64_t Length;
        std::uint64_t At;
    };
    // A numeric value ends where its cell ends: length 1 in the cell at 5 of width 4 goes to 5 + 4
    // - 1 = 8, and an empty one to 9, just past the cell's last byte. A text value starts at the
    // cell's start whatever its length.
    const TCase Cases[] = {
        {"a short text value", 0, 1, 0},
        {"an empty text value", 0, 0, 0},
        {"a text value as wide as its cell", 0, 3, 0},
        {"a short numeric value", 1, 1, 8},
        {"an empty numeric value", 1, 0, 9},
        {"a numeric value as wide as its cell", 1, 4, 5},
        {"an empty value in a cell of width 0", 2, 0, 11},
        {"after a cell of width 0", 3, 2, 14},
        {"the last column", 4, 2, 21},
        {"the last column filled", 4, 5, 18},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // No case expects this value, so a call that returns true without setting At fails, even
        // where the right place is 0.
        std::uint64_t At = ~std::uint64_t{0};
        EXPECT_TRUE(PlaceValue(Cells.data(), Case.Column, Case.Length, At));
        EXPECT_EQ(At, Case.At);
    }
}

TEST(PlaceValue, RefusesAValueWiderThanItsCell) {
    const std::vector<TCellStart> Cells = CellsOf({Text(3), Number(4), Text(0), Number(5)});
    struct TCase {
        const char* Name;
        std::size_t Column;
        std::uint64_t Length;
    };
    // The gap is not room for a value: 3 + ColumnGapSize bytes would end right where the next cell
    // starts and are still refused. The length of 2^40 fails if lengths are cut to 32 bits, where
    // it would become 0 and fit.
    const TCase Cases[] = {
        {"text one byte wider", 0, 4},
        {"numeric one byte wider", 1, 5},
        {"one byte in a cell of width 0", 2, 1},
        {"the last column one byte wider", 3, 6},
        {"as wide as the cell and its gap", 0, 3 + ColumnGapSize},
        {"far wider", 1, std::uint64_t{1} << 40},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::uint64_t At = 0;
        EXPECT_FALSE(PlaceValue(Cells.data(), Case.Column, Case.Length, At));
    }
}
// The short places agree with the cell table for every value up to their
// limit, which is the cell's width or the longest asked for, whichever is
// less, and refuse every longer value.
TEST(PlaceShortValues, PlaceEveryValueUpToTheirLimitAsTheCellTableDoes) {
    struct TCase {
        const char* Name;
        std::vector<TColumnState> Columns;
        std::uint64_t Longest;
        std::vector<std::uint64_t> Limits;
    };
    // Each limit is the least of the cell's width, the longest asked for and 255. With 32 asked
    // for, a cell of width 40 gets 32 and one of width 1 gets 1; with 1000 asked for, a cell of
    // 300 gets 255.
    const TCase Cases[] = {
        {"cells narrower than the longest",
         {Text(3), Number(4), Text(0), Number(3), Number(5)},
         32,
         {3, 4, 0, 3, 5}},
        {"cells as wide as the longest and wider",
         {Number(32), Text(32), Number(40), Text(33), Number(1)},
         32,
         {32, 32, 32, 32, 1}},
        {"a longest of 255 at most", {Text(300), Number(300)}, 1000, {255, 255}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<TCellStart> Cells = CellsOf(Case.Columns);
        const TShortPlaceList Places =
            PlaceShortValues(Cells.data(), Case.Columns.size(), Case.Longest);
        ASSERT_EQ(Places.size(), Case.Columns.size());
        for (std::size_t Column = 0; Column < Case.Columns.size(); ++Column) {
            SCOPED_TRACE(testing::Message() << "column " << Column);
            EXPECT_EQ(Places[Column].Limit, Case.Limits[Column]);
            for (std::uint64_t Length = 0; Length <= Case.Limits[Column]; ++Length) {
                std::uint64_t Expected = 0;
                // PlaceValue is the reference here. It has to accept the length first, or Expected
                // would hold no place to compare with.
                ASSERT_TRUE(PlaceValue(Cells.data(), Column, Length, Expected));
                std::uint64_t At = ~std::uint64_t{0};
                EXPECT_TRUE(PlaceShortValue(Places.data(), Column, Length, At));
                EXPECT_EQ(At, Expected) << "length " << Length;
            }
            std::uint64_t At = 0;
            // One past the limit is refused even where the cell has room, as with 33 bytes in the
            // cell of width 40. A refusal here therefore does not mean that the value is too wide
            // for its cell; PlaceValue decides that.
            EXPECT_FALSE(PlaceShortValue(Places.data(), Column, Case.Limits[Column] + 1, At));
            EXPECT_FALSE(PlaceShortValue(Places.data(), Column, std::uint64_t{1} << 40, At));
        }
    }
}

// The second cell alone is 2^32 wide, so the third starts at 2^32 + 8. The first column is refused
// as well, though its cell starts at 0 and has room for the byte: the short places are given up
// for the whole line, not column by column. The list still has one entry for each column, so it
// can be indexed as usual.
TEST(PlaceShortValues, PlaceNoValueOfALineBeyond32Bits) {
    const std::vector<TCellStart> Cells =
        CellsOf({Text(4), Number(std::uint64_t{1} << 32), Number(4)});
    const TShortPlaceList Places = PlaceShortValues(Cells.data(), 3, 32);
    ASSERT_EQ(Places.size(), 3u);
    for (std::size_t Column = 0; Column < 3; ++Column) {
        std::uint64_t At = 0;
        EXPECT_FALSE(PlaceShortValue(Places.data(), Column, 1, At)) << "column " << Column;
    }
}
} // namespace
} // namespace kolvanta
