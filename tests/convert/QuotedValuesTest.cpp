// Quoted values kept whole (KOLVANTA_QUOTES=csv), each case run through the
// whole engine at every block step: at one thread with the program's own
// sizes, and on two to four threads with chunks, windows and output buffers
// so small that a chunk starts inside nearly every quoted value, and every
// value is longer than the window.
#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "TestSupport.h"
#include "convert/TableConversion.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
using namespace std::string_literals;
using testing_support::Blanks;
using testing_support::ByteOrderMark;
using testing_support::ConvertCut;
using testing_support::Ellipsis;
using testing_support::EngineCuts;
using testing_support::Nbsp;
using testing_support::Repeat;
using testing_support::Row;
using testing_support::TCut;
using testing_support::TReading;
using testing_support::TRule;
using testing_support::TScratchInput;

// Every bit is set because zero cannot mean that no quote is open: a value left open at the
// input's very first byte reports offset 0, as the case with the record left out does.
constexpr std::uint64_t NoQuote = ~std::uint64_t{0};

// Quoted values kept whole.
constexpr TReading CsvQuotes{.QuotedValues = true};

// Runs rules with quoted values kept whole, at every block step. Tests of long values pass their
// own cuts in place of the harness's.
void ExpectRules(std::initializer_list<TRule> Rules, std::span<const TCut> Cuts = EngineCuts) {
    testing_support::ExpectConversions(CsvQuotes, Rules, Cuts, {.EveryStep = true});
}

// A rule holds its name, the input, the record count, the expected output and, where they differ
// from the usual, the separator and whether the first record is left out. The count includes a
// record left out, so it can be one more than the rows.
TEST(QuotedValues, KeepSeparatorsAndLineEndsInside) {
    ExpectRules({
        {"a separator inside", "\"x;y\";b", 1, Row({"x;y", "b"})},
        {"every line end inside is a blank", "\"a\nb\";1\r\n\"c\r\nd\";2\n\"e\rf\";3", 3,
         Row({"a b", "1"}) + Row({"c d", "2"}) + Row({"e f", "3"})},
        {"each line break is one blank, a CR LF one", "\"a\n\nb\";\"c\n\rd\";\"e\r\n\r\nf\"", 1,
         Row({"a  b", "c  d", "e  f"})},
        {"line breaks at the value's edges stay blanks", "\"\nab\r\n\";x", 1, Row({" ab ", "x"})},
        {"separators and line ends only", "\";\r\n;\"", 1, Row({"; ;"})},
        {"blank lines between records spanning lines", "\n\n\"a\"\n  \n\"b\n\nc\"\n\n", 2,
         Row({"a   "}) + Row({"b  c"})},
        {"a line end ending the input inside the value", "x;\"y\n\"", 1, Row({"x", "y "})},
    });
}

// Inside quotes, two quotes give one byte. Four in a row are thus a value of one quote: the outer
// two open and close it, the inner two become its only byte.
TEST(QuotedValues, FreeDoubledQuotes) {
    ExpectRules({
        {"doubled quotes", "\"say \"\"hi\"\"\";\"\"\"\"", 1, Row({"say \"hi\"", "\""})},
        {"two quotes are an empty value", "\"\";a", 1, Row({"", "a"})},
        {"doubled quotes beside a line break", "\"\"\"\n\"\"\"", 1, Row({"\" \""})},
        {"blanks inside stay", "\" a \";\"\t\"", 1, Row({" a ", "\t"})},
    });
}

// Once a value has closed, later quotes are plain bytes and separators cut again. So "a" "b;c"
// gives the two values a "b and c", the second quote opening nothing.
TEST(QuotedValues, OpenOnlyAtAFieldsFirstByte) {
    ExpectRules({
        {"blanks before the opening quote", "  \"a;b\" ;\t\"c\"", 1, Row({"a;b", "c"})},
        {"blanks of two and three bytes before it",
         Nbsp + Ellipsis + " \"a;b\";" + ByteOrderMark + "\"c\nd\"", 1, Row({"a;b", "c d"})},
        {"a quote inside an unquoted field is a byte", "a\"b;c\"d", 1, Row({"a\"b", "c\"d"})},
        {"a quote after text is a byte", "x \"y;z\"", 1, Row({"x \"y", "z\""})},
        {"bytes after the closing quote stay", "\"a\"bc;\"d\" e ;\"f\"\"g\"h\"", 1,
         Row({"abc", "d e", "f\"gh\""})},
        {"blanks after the closing quote go", "\"a\"   ;\"b\" " + Nbsp + "\n", 1, Row({"a", "b"})},
        {"a second quoted part is no quote", "\"a\" \"b;c\"", 1, Row({"a \"b", "c\""})},
    });
}

// Quotes change neither alignment nor padding: a quoted 7 still makes its column numeric and moves
// right under a width of two. Where the separator is itself a line end or a quote, that byte keeps
// one role only: the line end still ends records, and the quote only cuts.
TEST(QuotedValues, KeepTheOtherRules) {
    ExpectRules({
        {"a separator at a line's end adds no value", "\"a\";\n\"b\";;", 2,
         Row({"a", ""}) + Row({"b", ""})},
        {"ragged records", "\"a\";\"b\"\n\"c\"", 2, Row({"a", "b"}) + Row({"c", " "})},
        {"a quoted number is a number", "\"7\"\nab", 2, Row({" 7"}) + Row({"ab"})},
        {"the record left out spans lines", "\"Na\nme\";Qty\nx;1", 2, Row({"x", "1"}), ';', true},
        {"a Ctrl-Z ends the input inside quotes",
         "a;\"b\x1A"
         "c\nd",
         1, Row({"a", "b"})},
        {"a Ctrl-Z after a closed value", "\"a\"\n\x1A\"b", 1, Row({"a"})},
        {"a tab separator", "\"a\tb\"\t\"c\"\t\n\t\"d\"", 2, Row({"a\tb", "c"}) + Row({"   ", "d"}),
         '\t'},
        {"a space separator", "\"a b\" \"c\"", 1, Row({"a b", "c"}), ' '},
        {"separator A0 after a no-break space opening the line",
         Nbsp + "\"a\xA0"
                "b\"\xA0"
                "c",
         1,
         Row({"a\xA0"
              "b",
              "c"}),
         '\xA0'},
        {"separator C2 in a no-break space closing the line",
         "\"a\xC2"
         "b\"\xC2\"c\"" +
             Nbsp + "\n",
         1,
         Row({"a\xC2"
              "b",
              "c"}),
         '\xC2'},
        {"a line end as separator never cuts", "\"a\nb\"\nc", 2, Row({"a b"}) + Row({"c  "}), '\n'},
        {"a quote as separator cuts and opens nothing", "\"a;b\"c\n\"x", 2,
         Row({"", "a;b", "c"}) + Row({"", "x  ", " "}), '"'},
    });
}

TEST(QuotedValues, TakeLongValuesInPieces) {
    // Seven bytes that come out as five: CR LF turns into one blank and the doubled quote into
    // one. 500 rounds are 3500 bytes read and 2500 written, so a width taken from the raw bytes
    // would be too large.
    const std::string Unit = "ab;\r\n\"\"";
    const std::string Freed = Repeat("ab; \"", 500);
    const std::string Big = Repeat("w;", 2500);
    // It ends in a blank, which the expected value drops along with the blank before the
    // separator; hence the size less one below.
    const std::string Tail = Repeat("w ", 2000);
    // Each cut gives chunk, window, output buffer and threads, in that order. The last two add
    // one-byte chunks on a single thread and a run on eight threads.
    const TCut Cuts[] = {
        EngineCuts[0], EngineCuts[1], EngineCuts[3], {1, SmallestWindow, 2, 1}, {3, 5, 7, 8}};
    ExpectRules(
        {
            {"a long value with separators, line ends and doubled quotes",
             "k;\"" + Repeat(Unit, 500) + "\";z\nq", 2,
             Row({"k", Freed, "z"}) + Row({"q", Blanks(Freed.size()), " "})},
            {"a long tail after the closing quote", "\"a\"" + Tail + " ;b", 1,
             Row({std::string("a").append(Tail, 0, Tail.size() - 1), "b"})},
            {"long blanks before the opening quote", Blanks(3000) + "\"a;b\";c", 1,
             Row({"a;b", "c"})},
            {"a long value never closed", "x;\"" + Big, 1, Row({"x", Big})},
            {"a long quoted number", "\"00000000000000000000007\"\nab", 2,
             Row({"00000000000000000000007"}) + Row({Blanks(21) + "ab"})},
        },
        Cuts);
    // At the program's sizes a value longer than the window.
    const std::string Huge = Repeat("v;\n", 120000);
    // As long as the raw text, since each LF becomes exactly one blank: 360000 bytes, which reach
    // into six chunks of 65536.
    const std::string HugeFreed = Repeat("v; ", 120000);
    const TCut Larger[] = {EngineCuts[0], {65536, 65536 + WindowSlack, 4096, 4}};
    // The lone 2 makes the first column numeric, so it stands at the right edge, behind one blank
    // fewer than the long value has bytes.
    ExpectRules({{"a value longer than the window", "\"" + Huge + "\";1\n2", 2,
                  Row({HugeFreed, "1"}) + Row({Blanks(HugeFreed.size() - 1) + "2", " "})}},
                Larger);
}
// The quote of a value that the input's end leaves open, and its line,
// come back with the outcome, the same at every cut.
TEST(QuotedValues, ReportAValueLeftOpen) {
    struct TCase {
        const char* Name;
        std::string Input;
        bool SkipFirstLine;
        // Offset of the opening quote in the input, counted from 0.
        std::uint64_t QuoteAt;
        // Line of that quote, counted from 1; 0 where no value stays open.
        std::uint64_t Line;
    };
    const TCase Cases[] = {
        {"every value closed", "\"a\";\"b\nc\"\n", false, NoQuote, 0},
        {"open in the first line", "a;\"b;c\nd", false, 2, 1},
        {"open after lines of every end", "x\r\ny\n\"\"\r\"z;", false, 8, 4},
        {"open after a value spanning lines", "\"a\nb\"\n\"c", false, 6, 3},
        {"ended by a Ctrl-Z", "a\n\"ab\x1A\"", false, 2, 2},
        {"open in the record left out", "\"head\n;x\n", true, 0, 1},
        {"a quote inside a field opens nothing", "a\"b\n", false, NoQuote, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TScratchInput Input(Case.Input);
        ASSERT_TRUE(Input.Ready());
        for (const TCut& Cut : EngineCuts) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << Cut.Chunk << ", threads " << Cut.Threads);
            const auto Converted = ConvertCut(Input.Source(), ';', Case.SkipFirstLine, Cut,
                                              TBlockStep::Chosen, CsvQuotes);
            // A value left open is no failure: the conversion still succeeds, and only the two
            // fields below tell of it.
            EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
            EXPECT_EQ(Converted.Outcome.OpenQuoteAt, Case.QuoteAt);
            EXPECT_EQ(Converted.Outcome.OpenQuoteLine, Case.Line);
        }
    }
}
} // namespace
} // namespace kolvanta
