// Which columns are right-aligned under KOLVANTA_NUMBERS=every and decimal,
// each case run through the whole engine at one thread and at tiny cuts on
// several, so that the first record, and the kinds of value met, fall into
// chunks of their own and are merged across threads.
#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "output/NumberColumns.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

namespace kolvanta {
namespace {
using testing_support::EngineCuts;
using testing_support::LongValueCuts;
using testing_support::Row;
using testing_support::TReading;
using testing_support::TRule;

// Each rule gives a name, the input, the expected record count and the expected table; a separator
// and a flag for leaving out the first line may follow, with the semicolon as the separator where
// none is given. The record count includes a first line that is left out, so three records can go
// with a table of two rows.
void ExpectRules(TReading Reading, std::initializer_list<TRule> Rules) {
    testing_support::ExpectConversions(Reading, Rules, LongValueCuts);
}

// A column is right-aligned here only if some value below the header is an integer and no
// non-empty value there is anything else. The header never decides: the 12 over an empty value
// stays text, and so does the 5 over "ab". Where the values are equally wide, as with F4BD9E and
// 002272, only the padding of the header shows the alignment. Under -N the line left out is still
// the header, so "name" counts as a value and makes the 5 below it text.
TEST(NumberAlignment, EveryValueMustBeAnInteger) {
    ExpectRules(
        {.Numbers = TNumberRule::Every},
        {
            {"all integers, header written right-aligned", "Qty\n1250\n7", 3,
             Row({" Qty"}) + Row({"1250"}) + Row({"   7"})},
            {"one name among integers keeps the column text", "n\n30805\nAcme\n7", 4,
             Row({"n    "}) + Row({"30805"}) + Row({"Acme "}) + Row({"7    "})},
            {"hex codes some all digits", "a\nF4BD9E\n002272", 3,
             Row({"a     "}) + Row({"F4BD9E"}) + Row({"002272"})},
            {"the integer test's prefixes count", "h\n$ff\n-12\n%101", 4,
             Row({"   h"}) + Row({" $ff"}) + Row({" -12"}) + Row({"%101"})},
            {"empty values neither count nor stop it", "x;y\n1;\n;a\n22;", 4,
             Row({" x", "y"}) + Row({" 1", " "}) + Row({"  ", "a"}) + Row({"22", " "})},
            {"a column of empty values only is text", "h;v\n;1\n;2", 3,
             Row({"h", "v"}) + Row({" ", "1"}) + Row({" ", "2"})},
            {"a header over nothing but empties is text", "12;v\n;1", 2,
             Row({"12", "v"}) + Row({"  ", "1"})},
            {"a text header alone decides nothing: text", "name", 1, Row({"name"})},
            {"a decimal is text", "p\n1.20\n0.45", 3,
             Row({"p   "}) + Row({"1.20"}) + Row({"0.45"})},
            {"the first record after blank lines", "\n\n  \nn\n55\n6", 3,
             Row({" n"}) + Row({"55"}) + Row({" 6"})},
            {"under -N the next record takes part", "h\nname\n5", 3, Row({"name"}) + Row({"5   "}),
             ';', true},
            {"under -N a number column's header is left out", "x\n1\n22", 3,
             Row({" 1"}) + Row({"22"}), ';', true},
            {"an integer in the header's place over text", "5\nab", 2, Row({"5 "}) + Row({"ab"})},
            {"a value of 300 digits is no integer", "h\n1\n" + std::string(300, '7'), 3,
             Row({"h" + std::string(299, ' ')}) + Row({"1" + std::string(299, ' ')}) +
                 Row({std::string(300, '7')})},
        });
}

// With quoted values read, a separator or line end between quotes belongs to the value. "1;2" is
// then one value of width 3 and no integer, which makes the column text. The header over two lines
// is a single record, printed as "a b", so the count is 2 and the 1 below is padded to width 3.
TEST(NumberAlignment, QuotedValuesAreJudgedWithoutTheirQuotes) {
    ExpectRules({.QuotedValues = true, .Numbers = TNumberRule::Every},
                {
                    {"quoted integers", "\"id\"\n\"12\"\n\"7\"", 3,
                     Row({"id"}) + Row({"12"}) + Row({" 7"})},
                    {"a quoted name with the separator", "o\n\"1;2\"\n3", 3,
                     Row({"o  "}) + Row({"1;2"}) + Row({"3  "})},
                    {"a header spanning lines", "\"a\nb\";c\n1;2", 2,
                     Row({"a b", "c"}) + Row({"  1", "2"})},
                });
    // Without quoted values the framing quotes still go before the value is measured and judged:
    // "12" has width 2 and counts as an integer.
    ExpectRules({.Numbers = TNumberRule::Every},
                {
                    {"framing quotes dropped", "\"n\"\n\"12\"\n\"7\"", 3,
                     Row({" n"}) + Row({"12"}) + Row({" 7"})},
                });
}

// A decimal number has an optional sign, digits, one mark and digits again; plain integers still
// count beside it. One value that breaks this form, such as "1." or "1e3", makes its whole column
// text.
TEST(NumberAlignment, DecimalNumbersCountUnderDecimal) {
    const TReading Decimal{.Numbers = TNumberRule::Decimal};
    ExpectRules(
        Decimal,
        {
            {"prices with a point", "p\n1.20\n0.45\n12", 4,
             Row({"   p"}) + Row({"1.20"}) + Row({"0.45"}) + Row({"  12"})},
            {"a comma mark with the semicolon", "p\n1,5\n-0,25", 3,
             Row({"    p"}) + Row({"  1,5"}) + Row({"-0,25"})},
            {"signs, long digit runs", "p\n+1.5\n12345678901234567.5", 3,
             Row({std::string(18, ' ') + "p"}) + Row({std::string(15, ' ') + "+1.5"}) +
                 Row({"12345678901234567.5"})},
            {"no digits before or after the mark", "p\n1.\n2", 3,
             Row({"p "}) + Row({"1."}) + Row({"2 "})},
            {"a mark alone", "p\n.5\n2", 3, Row({"p "}) + Row({".5"}) + Row({"2 "})},
            {"two marks", "p\n1.2.3\n1,2.3", 3, Row({"p    "}) + Row({"1.2.3"}) + Row({"1,2.3"})},
            {"exponents, blanks inside, group marks", "p\n1e3\n1 000.5", 3,
             Row({"p      "}) + Row({"1e3    "}) + Row({"1 000.5"})},
            {"a decimal followed by a letter", "p\n1.5x", 2, Row({"p   "}) + Row({"1.5x"})},
            {"the point with the comma as separator", "p,q\n1.5,2", 2,
             Row({"  p", "q"}) + Row({"1.5", "2"}), ','},
            {"the comma with a tab separator", "p\tq\n1,5\t2.5", 2,
             Row({"  p", "  q"}) + Row({"1,5", "2.5"}), '\t'},
            {"text among decimals", "p\n1.5\nn/a", 3, Row({"p  "}) + Row({"1.5"}) + Row({"n/a"})},
            {"the header of decimals under -N", "p\n1.5\n22", 3, Row({"1.5"}) + Row({" 22"}), ';',
             true},
        });
    // The quotes keep 1,5 together as one value although the comma separates, so the case tests
    // the mark and not the cutting. The column is text, and the 2 gets its blanks on the right.
    ExpectRules({.QuotedValues = true, .Numbers = TNumberRule::Decimal},
                {{"the comma separates, so it is no mark", "p\n\"1,5\"\n2", 3,
                  Row({"p  "}) + Row({"1,5"}) + Row({"2  "}), ','}});
    // Without the decimal rule a decimal number is text, whatever its mark.
    ExpectRules({.Numbers = TNumberRule::Every},
                {{"", "p\n1,5\n2", 3, Row({"p  "}) + Row({"1,5"}) + Row({"2  "})}});
}

// A reading with no number rule set lets a single integer right-align the column, so "Acme" moves
// right under 30805. Under the rule for every value, the same name would turn the column into
// text.
TEST(NumberAlignment, AnyKeepsOneIntegerEnough) {
    ExpectRules({}, {{"one integer among names", "n\n30805\nAcme", 3,
                      Row({"    n"}) + Row({"30805"}) + Row({" Acme"})}});
}

// Z\xC3\xBCrich takes seven bytes but six places on the screen, so its column is six wide and
// "Bern" gets two blanks; counted in bytes it would get three.
TEST(NumberAlignment, DisplayWidthsTogether) {
    ExpectRules({.Widths = TWidthRule::Display, .Numbers = TNumberRule::Every},
                {
                    {"a city column stays text", "Stadt;n\nZ\xC3\xBCrich;1\nBern;22", 3,
                     Row({"Stadt ", " n"}) + Row({"Z\xC3\xBCrich", " 1"}) + Row({"Bern  ", "22"})},
                });
}
} // namespace
} // namespace kolvanta
