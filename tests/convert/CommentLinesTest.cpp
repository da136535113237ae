// Comment lines (KOLVANTA_COMMENTS): a line whose first byte is the comment
// byte is left out as a blank line is, each case run through the whole
// engine at one thread and at tiny cuts on two to eight, so that chunks,
// windows and buffers begin and end inside and around comment lines.
#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "TestSupport.h"
#include "convert/TableConversion.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace kolvanta {
namespace {
using namespace std::string_literals;
using testing_support::ConvertCut;
using testing_support::EngineCuts;
using testing_support::LongValueCuts;
using testing_support::Repeat;
using testing_support::Row;
using testing_support::TReading;
using testing_support::TRule;
using testing_support::TScratchInput;

constexpr unsigned Hash = '#';

// A comment line: the comment byte, then Text.
std::string Commented(const std::string& Text) {
    // Parentheses give a single '#'; braces would pick the list constructor and make two bytes,
    // 0x01 and '#'.
    std::string Line(1, '#');
    Line.append(Text);
    return Line;
}

// Leaves TRuns at its defaults, so the seven LongValueCuts run with the chosen block step only,
// over the input file; AtEveryBlockStep names its steps itself.
void ExpectRules(TReading Reading, std::initializer_list<TRule> Rules) {
    testing_support::ExpectConversions(Reading, Rules, LongValueCuts);
}

// A comment line adds no record and widens no column: the first case has four lines but 2 records.
// The byte is looked for before the line is trimmed, so "  #x;1" stays a record although its first
// value comes out as "#x". Under the skip option the record left out is still counted and the
// comments are not: "#c\nh\n#d\nv" gives 2 records and the single row v.
TEST(CommentLines, AreLeftOutAsBlankLinesAre) {
    ExpectRules(
        {.Comment = Hash},
        {
            {"before, between and with a quote", "#c\nname;qty\n#x;\"y\na;1\n", 2,
             Row({"name", "qty"}) + Row({"a   ", "  1"})},
            {"the last line, with no line end", "a\n#z", 1, Row({"a"})},
            {"after CR LF and CR, a lone comment byte", "#1\r\nb;2\r#3\rc;44\r\n#", 2,
             Row({"b", " 2"}) + Row({"c", "44"})},
            {"longer than every window and chunk", Commented(Repeat("x;", 150)) + "\nv", 1,
             Row({"v"})},
            {"only comments", "#a\n#b\n", 0, ""},
            {"among blank lines", "\n#a\n\n b\n\n", 1, Row({"b"})},
            {"blanks in front: no comment", "  #x;1", 1, Row({"#x", "1"})},
            // A separator inside blanks takes a line's opening blanks apart
            // first; a piece after them that crosses the window still
            // belongs to the line.
            {"blanks in front, then a piece past the window",
             "\vX\xA0"
             "c'\n\v#d",
             2,
             Row({"X\xA0"
                  "c'"}) +
                 Row({"#d  "}),
             '\x90'},
            {"the byte later in a line", "a#;b\n;#", 2, Row({"a#", "b"}) + Row({"  ", "#"})},
            {"a Ctrl-Z in a comment ends the input", "a\n#x\x1Ay\nb", 1, Row({"a"})},
            {"-N leaves out the first record after them", "#c\nh\n#d\nv", 2, Row({"v"}), ';', true},
            {"with a tab separator", "#x\ty\na\tb", 1, Row({"a", "b"}), '\t'},
            {"with a separator that ends a blank",
             "#x\xA0y\na\xA0"
             "b",
             1, Row({"a", "b"}), '\xA0'},
            {"with a separator that begins one",
             "#x\xC2y\na\xC2"
             "b",
             1, Row({"a", "b"}), '\xC2'},
        });
}

// The comment test comes before the cutting: ";a;b" is left out whole, where cutting it would give
// an empty value, a and b.
TEST(CommentLines, TheByteMayBeTheSeparator) {
    ExpectRules({.Comment = ';'}, {{"", ";a;b\nc;d\n;", 1, Row({"c", "d"})}});
}

// In the first case the line end inside the quotes comes out as a blank, giving "a #b", and the #
// after it begins no record. The quote in #d;"e opens nothing, so f is a record of its own.
TEST(CommentLines, OnlyBeginARecordWithQuotedValuesKeptWhole) {
    ExpectRules({.QuotedValues = true, .Comment = Hash},
                {
                    {"a line inside a quoted value is no comment", "\"a\n#b\";c\n#d;\"e\nf\n", 2,
                     Row({"a #b", "c"}) + Row({"f   ", " "})},
                    {"a quote in a comment opens nothing", "#\"open\nx;1\n", 1, Row({"x", "1"})},
                    {"between quoted records", "\"q\"\n#;\"\n\"r\"", 2, Row({"q"}) + Row({"r"})},
                });
}

TEST(CommentLines, WithDisplayWidthsAndEveryNumber) {
    // A measured comment would show as padding, since "#Z\xC3\xBCrich" is one column wider than
    // the value below it.
    ExpectRules({.Widths = TWidthRule::Display, .Comment = Hash},
                {{"", "#Z\xC3\xBCrich\nZ\xC3\xBCrich;1", 1, Row({"Z\xC3\xBCrich", "1"})}});
    // The column is aligned to the right although n is no number: n, not the comment above it, has
    // the place of the first record.
    ExpectRules({.Numbers = TNumberRule::Every, .Comment = Hash},
                {{"the first record after a comment", "#h\nn\n5\n#x\n66", 3,
                  Row({" n"}) + Row({" 5"}) + Row({"66"})}});
}

TEST(CommentLines, AtEveryBlockStep) {
    // Each repeat takes 89 bytes: a comment of 81, longer than a 64-byte block, its line end, the
    // record's 6 and a blank line. As 89 leaves 25 modulo 64, the 30 comments begin at 30
    // different offsets of a block.
    const std::string Input = Repeat(Commented(Repeat("c;", 40)) + "\nab;12\n\n", 30) + "#end";
    const std::string Expected = Repeat(Row({"ab", "12"}), 30);
    const TScratchInput Scratch(Input);
    ASSERT_TRUE(Scratch.Ready());
    for (const TBlockStep Step : {TBlockStep::Baseline, TBlockStep::Avx2, TBlockStep::Chosen}) {
        for (const auto& Cut : EngineCuts) {
            SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(Step) << ", threads "
                                            << Cut.Threads << ", chunk " << Cut.Chunk);
            const auto Converted =
                ConvertCut(Scratch.Source(), ';', false, Cut, Step, {.Comment = Hash});
            EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
            EXPECT_FALSE(Converted.Outcome.OutOfMemory);
            EXPECT_EQ(Converted.Outcome.Records, 30u);
            // Comparing inside EXPECT_TRUE keeps both tables out of the failure message.
            EXPECT_TRUE(Converted.Output == Expected);
        }
    }
}
} // namespace
} // namespace kolvanta
