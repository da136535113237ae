// The line formatter on its own: cells laid out from the column widths and
// types, into a buffer of any size down to the smallest, and a value that
// does not fit what was measured refused as a changed input.
#include "output/LineFormatter.h"

#include "FormatterCases.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::BufferCapacities;
using testing_support::CatchFailureCode;
using testing_support::CellsOf;
using testing_support::DescribeBytes;
using testing_support::LongValue;
using testing_support::Number;
using testing_support::Text;
using testing_support::TPreparedFormatter;
using testing_support::TRecord;
using testing_support::TValue;

struct TCollected final : TLineOutput {
    std::string Bytes;
    // Size of the largest single hand-on, which the layout test holds against the buffer's
    // capacity.
    std::size_t Largest = 0;

    void TakeLines(const char* Lines, std::size_t Size) override {
        // The bytes are copied, so the collected output does not depend on Lines after the call
        // returns.
        Bytes.append(Lines, Size);
        Largest = std::max(Largest, Size);
    }
};

// Hands each value over as a scan does: followed by readable bytes of its
// own (here '#', which must never reach the output).
void TakeValue(TLineFormatter& Formatter, const TValue& Value) {
    if (Value.Long) {
        testing_support::TakeLongValueFromFile(Formatter, Value);
        return;
    }
    // Stored has to outlive the call, because the view points into it. The view ends where the
    // value ends: "7" is handed over with size 1 and ValuePadding '#' bytes behind it, so a copy
    // that reaches too far leaves a '#' in the collected bytes and fails the comparison.
    const std::string Stored = Value.Bytes + std::string(ValuePadding, '#');
    Formatter.TakeValue(Value.Column, std::string_view(Stored.data(), Value.Bytes.size()));
}

// Runs the records through a fresh formatter and returns what it handed on: the values of a record
// first, then EndRecord with its count, and one flush after the last record.
TCollected Format(const std::vector<TColumnState>& Columns, const std::vector<TRecord>& Records,
                  std::size_t Capacity) {
    // Declared before the formatter that writes to it, so that it is destroyed after it.
    TCollected Collected;
    TPreparedFormatter Prepared(Columns, Capacity, Collected);
    EXPECT_TRUE(Prepared.Ready);
    for (const TRecord& Record : Records) {
        for (const TValue& Value : Record.Values) {
            TakeValue(Prepared.Formatter, Value);
        }
        // ValueCount is given apart from the values handed over, as empty ones are left out: a
        // record of "x" in column 2 alone ends with a count of 3, and a record of two empty values
        // hands over nothing and ends with 2.
        Prepared.Formatter.EndRecord(Record.ValueCount);
    }
    // Without the flush, bytes still waiting in the buffer would be missing from the result, most
    // plainly with a buffer larger than the whole output.
    FlushFormatter(Prepared.Formatter);
    return Collected;
}

// Widths here count bytes. Each cell takes its column's width and two blanks, text padded behind
// and numbers in front, and the line ends in "\r\n". Widths 4, 3 and 4 give 6 + 5 + 6 + 2 = 19
// bytes. "Z\xC3\xBC" is three bytes in a column of 4, so one blank of padding and the two blanks
// between cells follow it.
TEST(LineFormatter, LaysOutEveryCellInABufferOfAnySize) {
    // With the value of sixteen bytes in the same case, these put lengths of 16, 17 and 20 into a
    // column of width 20.
    const std::string Seventeen = "abcdefghijklmnopq";
    const std::string Twenty = "12345678901234567890";
    struct TCase {
        const char* Name;
        std::vector<TColumnState> Columns;
        std::vector<TRecord> Records;
        std::string Expected;
    };
    // In the case of long values, the text "1""2" with its outer quotes comes out as 1"2, three
    // bytes, so a numeric column of 5 puts two blanks in front; counting the raw seven bytes would
    // find it too wide. In the case of width 0, the column still takes its two blanks, which is
    // why "5" starts at the third byte.
    const TCase Cases[] = {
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
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The first line's length, line break included, stands for all lines of the case, since
        // padding in bytes makes them equally long.
        const std::size_t LineLength = Case.Expected.find('\n') + 1;
        EXPECT_EQ(OutputLineLength(CellsOf(Case.Columns).data(), Case.Columns.size()), LineLength);
        // From the smallest buffer, through a line's length, to one that
        // holds every line.
        for (const std::size_t Capacity : BufferCapacities(LineLength)) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            const TCollected Collected = Format(Case.Columns, Case.Records, Capacity);
            EXPECT_EQ(Collected.Bytes, Case.Expected) << DescribeBytes(Collected.Bytes) << "\n"
                                                      << DescribeBytes(Case.Expected);
            // For a buffer of one byte the bound is 2, the length of "\r\n"; from a capacity of 2
            // upwards no hand-on may be larger than the buffer.
            EXPECT_LE(Collected.Largest, std::max<std::size_t>(Capacity, 2));
        }
    }
}

// A value that does not fit what the measuring pass found means the input
// has changed between the passes.
TEST(LineFormatter, RefusesWhatWasNotMeasured) {
    // A line of these columns takes 4 + 4 + 2 = 10 bytes.
    const std::vector<TColumnState> Columns = {Text(2), Number(2)};
    struct TCase {
        const char* Name;
        std::function<void(TLineFormatter&)> Feed;
    };
    const TCase Cases[] = {
        {"a value wider than its column",
         [](TLineFormatter& F) {
             TakeValue(F, {0, "abc"});
         }},
        {"a wider value after a fitting one",
         [](TLineFormatter& F) {
             // This value fills its column exactly and has to pass; the failure is meant to come
             // from the three bytes in the numeric column of 2.
             TakeValue(F, {0, "ab"});
             TakeValue(F, {1, "123"});
         }},
        {"a value beyond the last column",
         [](TLineFormatter& F) {
             // The columns are 0 and 1, so 2 is the first index without a cell.
             TakeValue(F, {2, "a"});
         }},
        {"a long value wider than its text column",
         [](TLineFormatter& F) {
             TakeValue(F, {0, "abcdefgh", LongValue});
         }},
        {"a long value wider than its text column by a byte",
         [](TLineFormatter& F) {
             // Six raw bytes that come out as ab" once the outer quotes go and the doubled one
             // becomes single: three bytes against a width of 2.
             TakeValue(F, {0, "\"ab\"\"\"", LongValue});
         }},
        {"a long value wider than its numeric column",
         [](TLineFormatter& F) {
             // Five raw bytes, of which the three digits remain without the quotes, still one more
             // than the column's 2.
             TakeValue(F, {1, "\"123\"", LongValue});
         }},
        {"a long value beyond the last column",
         [](TLineFormatter& F) {
             TakeValue(F, {2, "abcdefgh", LongValue});
         }},
        {"more values than columns",
         [](TLineFormatter& F) {
             TakeValue(F, {0, "a"});
             // The one value handed over fits; it is the count of 3 against two columns that has
             // to be refused.
             F.EndRecord(3);
         }},
        {"more empty values than columns", [](TLineFormatter& F) { F.EndRecord(3); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Two buffers shorter than the line of 10 bytes and one far longer, because the refusal
        // must not depend on whether the line fits the buffer.
        for (const std::size_t Capacity : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            TCollected Collected;
            TPreparedFormatter Prepared(Columns, Capacity, Collected);
            ASSERT_TRUE(Prepared.Ready);
            // A feed that throws nothing yields Ok and so fails the comparison. What reached
            // Collected before the failure is not compared.
            EXPECT_EQ(CatchFailureCode([&] { Case.Feed(Prepared.Formatter); }),
                      TextResult::InvalidInput);
        }
    }
}
} // namespace
} // namespace kolvanta
