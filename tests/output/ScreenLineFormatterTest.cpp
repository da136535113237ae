// The formatter of lines that line up on a terminal: cells padded to
// widths in terminal columns, into a buffer of any size down to the
// smallest, every line that fits the buffer handed on whole, and a value
// wider on a terminal than its column refused as a changed input.
#include "output/ScreenLineFormatter.h"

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
using testing_support::DescribeBytes;
using testing_support::LongValue;
using testing_support::Number;
using testing_support::Text;
using testing_support::TPreparedFormatter;
using testing_support::TRecord;
using testing_support::TValue;

// Every hand-on kept apart, to see where the buffers end.
struct TCollected final : TLineOutput {
    // One entry for each call of TakeLines, in order, so both the size and the last bytes of a
    // hand-on can be checked.
    std::vector<std::string> HandOns;

    void TakeLines(const char* Lines, std::size_t Size) override {
        HandOns.emplace_back(Lines, Size);
    }
    // Joins the hand-ons again, so the text can be compared regardless of where the buffers ended.
    std::string Bytes() const {
        std::string All;
        for (const std::string& Part : HandOns) {
            All += Part;
        }
        return All;
    }
};

// Hands the value over as a scan does, followed by readable bytes of its
// own: high bytes that would change its width, were they counted.
void TakeValue(TScreenLineFormatter& Screen, const TValue& Value) {
    if (Value.Long) {
        testing_support::TakeLongValueFromFile(Screen, Value);
        return;
    }
    std::string Stored = Value.Bytes;
    // Each round adds the two bytes of one combining mark, hence half of ValuePadding rounds.
    for (std::size_t Index = 0; Index < ValuePadding / 2; ++Index) {
        Stored += "\xCC\x81";
    }
    // The view is taken only after the last append, since appending may move the string's bytes.
    // It covers the value alone and leaves the marks outside.
    Screen.TakeValue(Value.Column, std::string_view(Stored.data(), Value.Bytes.size()));
}

// Drives the screen formatter over a prepared line formatter. Values, record ends and the flush
// all go through Screen, never directly to the formatter beneath it.
TCollected Format(const std::vector<TColumnState>& Columns, const std::vector<TRecord>& Records,
                  std::size_t Capacity) {
    TCollected Collected;
    TPreparedFormatter Prepared(Columns, Capacity, Collected);
    EXPECT_TRUE(Prepared.Ready);
    TScreenLineFormatter Screen{Prepared.Formatter};
    for (const TRecord& Record : Records) {
        for (const TValue& Value : Record.Values) {
            TakeValue(Screen, Value);
        }
        Screen.EndRecord(Record.ValueCount);
    }
    // Needed before the result is read, as the last lines may still be waiting in the buffer.
    FlushScreenFormatter(Screen);
    return Collected;
}

// In all three the bytes outnumber the terminal columns: 6 bytes for 4 columns, 8 for 6 and 9 for
// 6. Padding by bytes would therefore leave too few blanks and show up in the expected lines.
const std::string Tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";             // 2 characters, 4 columns
const std::string Zurich = "Zu\xCC\x88rich";                      // combining mark, 6 columns
const std::string Kanji = "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2"; // 6 columns, 9 bytes

// Padding follows the terminal width while the bytes go out unchanged. Tokyo in a text column of 6
// gets two blanks of padding and the two between cells; in a numeric column of 4 it gets none in
// front.
TEST(ScreenLineFormatter, PadsCellsToTheirWidthOnATerminal) {
    struct TCase {
        const char* Name;
        std::vector<TColumnState> Columns;
        std::vector<TRecord> Records;
        std::string Expected;
    };
    // A zero-width value still leaves its whole column to be padded: U+200B in the numeric column
    // of 2 has both blanks in front of it, after the four of the empty column before. In the last
    // case the pieces of four bytes cut Kanji after bytes 4 and 8, inside its second and third
    // characters, and its width must still come out as 6.
    const TCase Cases[] = {
        {"text and numeric cells of every script",
         {Text(6), Number(4), Text(3)},
         {{{{0, Zurich}, {1, "12"}, {2, "S\xC3\xA3o"}}, 3},
          {{{0, Tokyo}, {1, Tokyo}, {2, "x"}}, 3},
          {{{0, "ab"}, {1, "1250"}}, 2}},
         Zurich + "    12  S\xC3\xA3o  \r\n" + Tokyo + "    " + Tokyo + "  x    \r\n" +
             "ab      1250       \r\n"},
        {"columns passed over and records of empty values",
         {Text(2), Number(2), Text(4)},
         {{{{2, Tokyo}}, 3}, {{}, 2}, {{{1, "\xE2\x80\x8B"}}, 2}},
         "        " + Tokyo + "  \r\n" + std::string(14, ' ') + "\r\n" + "      \xE2\x80\x8B" +
             std::string(8, ' ') + "\r\n"},
        {"a column of width 0 holding a zero-width value",
         {Text(0), Number(1)},
         {{{{0, "\xCC\x81"}, {1, "5"}}, 2}},
         "\xCC\x81  5  \r\n"},
        {"values longer than the copy of a short one",
         {Text(20), Number(9)},
         {{{{0, Kanji + Kanji + "abcdefgh"}, {1, Kanji}}, 2},
          {{{0, "seventeen bytes.."}, {1, "1"}}, 2}},
         Kanji + Kanji + "abcdefgh" + "  " + "   " + Kanji + "  \r\n" + "seventeen bytes.." +
             "     " + "        1  \r\n"},
        {"long values cut inside characters, text and numeric",
         {Text(7), Number(6), Text(2)},
         {{{{0, Kanji, LongValue}, {1, Zurich, LongValue}, {2, "\xE6\xBC\xA2", LongValue}}, 3},
          {{{1, "\"" + Kanji + "\"", LongValue}}, 2}},
         Kanji + "   " + Zurich + "  \xE6\xBC\xA2  \r\n" + std::string(9, ' ') + Kanji +
             "      \r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::size_t Longest = 0;
        // Lines equally wide on a terminal differ in bytes, so all of them are measured: those of
        // the first case take 24, 25 and 21 bytes. Every Expected has to end in '\n'; otherwise
        // find returns npos, End wraps to 0 and the loop starts over without end.
        for (std::size_t From = 0; From < Case.Expected.size();) {
            const std::size_t End = Case.Expected.find('\n', From) + 1;
            Longest = std::max(Longest, End - From);
            From = End;
        }
        for (const std::size_t Capacity : BufferCapacities(Longest)) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            const TCollected Collected = Format(Case.Columns, Case.Records, Capacity);
            EXPECT_EQ(Collected.Bytes(), Case.Expected) << DescribeBytes(Collected.Bytes()) << "\n"
                                                        << DescribeBytes(Case.Expected);
            for (const std::string& Part : Collected.HandOns) {
                // As a buffer of one byte may still hand on two, the bound never falls below the
                // length of "\r\n".
                EXPECT_LE(Part.size(), std::max<std::size_t>(Capacity, 2));
                // Lines that fit the buffer go out whole.
                if (Capacity >= Longest) {
                    // A hand-on may hold several lines but must end with a complete one. Buffers
                    // shorter than the longest line are left out, since there a line may have to
                    // be split.
                    EXPECT_TRUE(Part.ends_with("\r\n")) << DescribeBytes(Part);
                }
            }
        }
    }
}

// A value wider on a terminal than its column means the input has changed
// between the passes; one that is wider only in bytes fits.
TEST(ScreenLineFormatter, RefusesWhatWasNotMeasured) {
    // Both columns are 3 wide on a terminal, whatever number of bytes that takes.
    const std::vector<TColumnState> Columns = {Text(3), Number(3)};
    struct TCase {
        const char* Name;
        std::function<void(TScreenLineFormatter&)> Feed;
        // The code expected from Feed; Ok stands for a feed that must be accepted.
        TextResult Code;
    };
    const TCase Cases[] = {
        {"wide characters wider than their column",
         [](TScreenLineFormatter& F) {
             // Two characters of two columns each: 4 against a width of 3.
             TakeValue(F, {0, Tokyo});
         },
         TextResult::InvalidInput},
        {"a numeric value one column too wide",
         [](TScreenLineFormatter& F) {
             // Two digits and one wide character make 2 + 2 = 4 columns, one more than the cell
             // has.
             TakeValue(F, {1, "12\xE6\xBC\xA2"});
         },
         TextResult::InvalidInput},
        {"a value beyond the last column",
         [](TScreenLineFormatter& F) {
             TakeValue(F, {2, "a"});
         },
         TextResult::InvalidInput},
        {"a long value wider than its text column",
         [](TScreenLineFormatter& F) {
             // Six columns against 3, in a value that reaches the formatter in pieces.
             TakeValue(F, {0, Kanji, LongValue});
         },
         TextResult::InvalidInput},
        {"a long value wider than its numeric column",
         [](TScreenLineFormatter& F) {
             TakeValue(F, {1, "1234", LongValue});
         },
         TextResult::InvalidInput},
        {"a long value beyond the last column",
         [](TScreenLineFormatter& F) {
             TakeValue(F, {2, "abcdefgh", LongValue});
         },
         TextResult::InvalidInput},
        {"more values than columns", [](TScreenLineFormatter& F) { F.EndRecord(3); },
         TextResult::InvalidInput},
        {"more bytes than columns fit",
         [](TScreenLineFormatter& F) {
             // Nine bytes but one column, as the four combining marks count 0. The next value
             // takes four bytes for two columns, so both fit a width of 3, and a check that went
             // by bytes would refuse them.
             TakeValue(F, {0, "a\xCC\x81\xCC\x81\xCC\x81\xCC\x81"});
             TakeValue(F, {1, "\xC3\xA9\xC3\xA9", LongValue});
             // The count equals the number of columns, the largest that is accepted.
             F.EndRecord(2);
         },
         TextResult::Ok},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The last case needs 22 bytes for its line, so the first two buffers are too small for it
        // and the third holds it whole.
        for (const std::size_t Capacity : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
            SCOPED_TRACE(testing::Message() << "buffer " << Capacity);
            TCollected Collected;
            TPreparedFormatter Prepared(Columns, Capacity, Collected);
            ASSERT_TRUE(Prepared.Ready);
            // Made anew for each case and capacity, like the formatter beneath it, so a refused
            // value leaves nothing behind for the next run.
            TScreenLineFormatter Screen{Prepared.Formatter};
            // Only the outcome of the feed is judged here; nothing is flushed and the collected
            // bytes are not compared.
            EXPECT_EQ(CatchFailureCode([&] { Case.Feed(Screen); }), Case.Code);
        }
    }
}
} // namespace
} // namespace kolvanta
