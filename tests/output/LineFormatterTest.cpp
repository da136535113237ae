// The line formatter on its own: cells laid out from the column widths and
// types, into a buffer of any size down to the smallest, and a value that
// does not fit what was measured refused as a changed input.
#include "output/LineFormatter.h"

#include "FormatterCases.h"
#include "TestSupport.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::CellsOf;
using testing_support::HandOver;
using testing_support::LongValue;
using testing_support::Number;
using testing_support::Text;
using testing_support::TLayoutCase;
using testing_support::TRefusal;

TEST(LineFormatter, LaysOutEveryCellInABufferOfAnySize) {
    const std::string Seventeen = "abcdefghijklmnopq";
    const std::string Twenty = "12345678901234567890";
    const TLayoutCase Cases[] = {
        {"text and numeric cells",
         {Text(4), Number(3), Text(4)},
         {{{{0, "Name"}, {1, "Qty"}, {2, "City"}}, 3},
          {{{0, "Kiwi"}, {1, "7"}, {2, "Z\xC3\xBC"}}, 3}},
         "Name  Qty  City  \r\n"
         "Kiwi    7  Z\xC3\xBC   \r\n"},
        {"columns passed over hold empty values",
         {Text(2), Number(2), Text(2)},
         {{{{2, "x"}}, 3}},
         "        x   \r\n"},
        {"a record with fewer values than columns",
         {Text(2), Number(2), Text(2)},
         {{{{0, "ab"}}, 1}},
         "ab          \r\n"},
        {"a record of empty values only",
         {Text(2), Number(2), Text(2)},
         {{{}, 2}},
         std::string(12, ' ') + "\r\n"},
        {"a column of width 0",
         {Text(0), Number(1)},
         {{{{1, "5"}}, 2}, {{}, 1}},
         "  5  \r\n"
         "     \r\n"},
        {"values longer than the copy of a short one",
         {Text(20), Number(20)},
         {{{{0, Seventeen}, {1, Twenty}}, 2}, {{{1, "1"}}, 2}, {{{0, "sixteen bytes..."}}, 1}},
         Seventeen + "     " + Twenty + "  \r\n" + std::string(22 + 19, ' ') + "1  \r\n" +
             "sixteen bytes..." + std::string(4 + 2 + 22, ' ') + "\r\n"},
        // A numeric cell counts the length of a value freed of doubled
        // quotes for the blanks in front of it.
        {"long values in text and numeric cells",
         {Text(6), Number(5), Text(3)},
         {{{{0, "abcdef", LongValue}, {1, "\"1\"\"2\"", LongValue}, {2, "xyz", LongValue}}, 3},
          {{{1, "12345", LongValue}}, 2}},
         "abcdef    1\"2  xyz  \r\n" + std::string(8, ' ') + "12345" + std::string(7, ' ') +
             "\r\n"},
        {"a short value next to a numeric cell",
         {Text(1), Number(3), Text(1)},
         {{{{0, "a"}, {1, "123"}, {2, "z"}}, 3}, {{{1, "4"}}, 3}},
         "a  123  z  \r\n"
         "     4     \r\n"},
    };
    // Every line has the length that the cells give.
    for (const TLayoutCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(OutputLineLength(CellsOf(Case.Columns).data(), Case.Columns.size()),
                  Case.Expected.find('\n') + 1);
    }
    testing_support::ExpectLayouts<TLineFormatter>(Cases);
}

// A value that does not fit what the measuring pass found means the input
// has changed between the passes.
// Short places are made only for formatters whose buffer holds a whole
// line: none takes values by them otherwise.
TEST(LinePlaces, AreMadeOnlyWhereALineFitsTheBufferWhole) {
    // Lines of 3 + 2 + 4 + 2 bytes and the line break: 13.
    const TColumnList Cells = CellsOf({Text(3), Number(4)});
    struct TCase {
        std::size_t Capacity;
        std::size_t Places;
    };
    const TCase Cases[] = {{0, 0}, {1, 0}, {12, 0}, {13, 2}, {std::size_t{1} << 20, 2}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << Case.Capacity);
        EXPECT_EQ(LinePlaces(Cells.data(), 2, Case.Capacity).size(), Case.Places);
    }
}

TEST(LineFormatter, RefusesWhatWasNotMeasured) {
    const TRefusal<TLineFormatter> Cases[] = {
        {"a value wider than its column",
         [](TLineFormatter& F) {
             HandOver(F, {0, "abc"});
         }},
        {"a wider value after a fitting one",
         [](TLineFormatter& F) {
             HandOver(F, {0, "ab"});
             HandOver(F, {1, "123"});
         }},
        {"a value beyond the last column",
         [](TLineFormatter& F) {
             HandOver(F, {2, "a"});
         }},
        {"a long value wider than its text column",
         [](TLineFormatter& F) {
             HandOver(F, {0, "abcdefgh", LongValue});
         }},
        {"a long value wider than its text column by a byte",
         [](TLineFormatter& F) {
             HandOver(F, {0, "\"ab\"\"\"", LongValue});
         }},
        {"a long value wider than its numeric column",
         [](TLineFormatter& F) {
             HandOver(F, {1, "\"123\"", LongValue});
         }},
        {"a long value beyond the last column",
         [](TLineFormatter& F) {
             HandOver(F, {2, "abcdefgh", LongValue});
         }},
        {"more values than columns",
         [](TLineFormatter& F) {
             HandOver(F, {0, "a"});
             F.EndRecord(3);
         }},
        {"more empty values than columns", [](TLineFormatter& F) { F.EndRecord(3); }},
    };
    testing_support::ExpectRefusals<TLineFormatter>({Text(2), Number(2)}, Cases);
}
} // namespace
} // namespace kolvanta
