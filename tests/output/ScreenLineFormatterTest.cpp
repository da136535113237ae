// The formatter of lines that line up on a terminal: cells padded to
// widths in terminal columns, into a buffer of any size down to the
// smallest, every line that fits the buffer handed on whole, and a value
// wider on a terminal than its column refused as a changed input.
#include "output/ScreenLineFormatter.h"

#include "FormatterCases.h"
#include "TestSupport.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::HandOver;
using testing_support::LongValue;
using testing_support::Number;
using testing_support::Text;
using testing_support::TLayoutCase;
using testing_support::TRefusal;

// In all three the bytes outnumber the terminal columns: 6 bytes for 4 columns, 8 for 6 and 9 for
// 6. Padding by bytes would therefore leave too few blanks and show up in the expected lines.
const std::string Tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";             // 2 characters, 4 columns
const std::string Zurich = "Zu\xCC\x88rich";                      // combining mark, 6 columns
const std::string Kanji = "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2"; // 6 columns, 9 bytes

TEST(ScreenLineFormatter, PadsCellsToTheirWidthOnATerminal) {
    const TLayoutCase Cases[] = {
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
    testing_support::ExpectLayouts<TScreenLineFormatter>(Cases);
}

// A value wider on a terminal than its column means the input has changed
// between the passes; one that is wider only in bytes fits.
TEST(ScreenLineFormatter, RefusesWhatWasNotMeasured) {
    const TRefusal<TScreenLineFormatter> Cases[] = {
        {"wide characters wider than their column",
         [](TScreenLineFormatter& F) {
             HandOver(F, {0, Tokyo});
         }},
        {"a numeric value one column too wide",
         [](TScreenLineFormatter& F) {
             HandOver(F, {1, "12\xE6\xBC\xA2"});
         }},
        {"a value beyond the last column",
         [](TScreenLineFormatter& F) {
             HandOver(F, {2, "a"});
         }},
        {"a long value wider than its text column",
         [](TScreenLineFormatter& F) {
             HandOver(F, {0, Kanji, LongValue});
         }},
        {"a long value wider than its numeric column",
         [](TScreenLineFormatter& F) {
             HandOver(F, {1, "1234", LongValue});
         }},
        {"a long value beyond the last column",
         [](TScreenLineFormatter& F) {
             HandOver(F, {2, "abcdefgh", LongValue});
         }},
        {"more values than columns", [](TScreenLineFormatter& F) { F.EndRecord(3); }},
        {"more bytes than columns fit",
         [](TScreenLineFormatter& F) {
             HandOver(F, {0, "a\xCC\x81\xCC\x81\xCC\x81\xCC\x81"});
             HandOver(F, {1, "\xC3\xA9\xC3\xA9", LongValue});
             F.EndRecord(2);
         },
         TextResult::Ok},
    };
    testing_support::ExpectRefusals<TScreenLineFormatter>({Text(3), Number(3)}, Cases);
}
} // namespace
} // namespace kolvanta
