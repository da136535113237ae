// The rules that turn input lines into the aligned table, each case run
// through the whole engine at every block step: at one thread with the
// program's own sizes, and on two to four threads with chunks, windows and
// output buffers so small that every case also falls on their edges.
#include "ConversionHarness.h"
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
using testing_support::Ellipsis;
using testing_support::EngineCuts;
using testing_support::LongValueCuts;
using testing_support::NarrowNbsp;
using testing_support::Nbsp;
using testing_support::Repeat;
using testing_support::Row;
using testing_support::TCut;
using testing_support::TRule;

// Passes a default TReading, so no case here sets a comment byte or asks for quoted values kept
// whole, and runs each rule at the baseline, AVX2 and AVX-512 steps for every cut. Cases that need
// another reading cannot go through this helper.
void ExpectRules(std::initializer_list<TRule> Rules, std::span<const TCut> Cuts = EngineCuts) {
    testing_support::ExpectConversions({}, Rules, Cuts, {.EveryStep = true});
}

// Literals are split after a hexadecimal escape because the escape takes in every hexadecimal
// digit that follows: "\x85" and "a" written together would be read as one number too large for a
// char. Inputs with zero bytes carry the s suffix, since a plain literal turned into a std::string
// ends at its first zero byte.
TEST(ConversionRules, TrimsEveryLineBeforeCuttingIt) {
    // Blanks are matched as whole encoded characters. In "\xA0 a ;b \xC3" the first byte alone
    // encodes none, so trimming stops there and the space behind it stays in the value, while the
    // space in front of the separator goes. A line that trims to nothing is no record, whatever
    // blanks it held.
    ExpectRules({
        {"empty input", "", 0, ""},
        {"one line", "a;b", 1, Row({"a", "b"})},
        {"blank lines between records",
         "a\r\n\r\n   \r\n\t\n" + Nbsp + "\n" + ByteOrderMark + "\n\x01\x7F\nb\n\n", 2,
         Row({"a"}) + Row({"b"})},
        {"only blank lines", " \r\n\t\r\n" + Nbsp + Ellipsis, 0, ""},
        {"byte-order mark before the first line", ByteOrderMark + "Name;Age\r\nAnn;31\r\n", 2,
         Row({"Name", "Age"}) + Row({"Ann ", " 31"})},
        // Trimmed to "a;" first, so the separator ends the line and adds
        // no second column.
        {"separator followed by blanks only", "a; ", 1, Row({"a"})},
        {"blanks around values", "  a ; b  ", 1, Row({"a", "b"})},
        {"ellipsis", "Wait" + Ellipsis + ";1\n" + Ellipsis + Ellipsis, 1, Row({"Wait", "1"})},
        {"no-break space at the start", Nbsp + "a;b", 1, Row({"a", "b"})},
        {"narrow no-break space at the start stays", NarrowNbsp + " a;b", 1,
         Row({NarrowNbsp + " a", "b"})},
        {"zero bytes at the ends go, inside they stay", "\0a\0b\0;1\0"s, 1, Row({"a\0b"s, "1"})},
        {"a lone byte at an end stops the trimming", "\xA0 a ;b \xC3", 1,
         Row({"\xA0 a", "b \xC3"})},
        {"overlong forms are no blanks",
         "\xC1\xA0"
         "x;\xC0\x80",
         1,
         Row({"\xC1\xA0"
              "x",
              "\xC0\x80"})},
        {"C1 controls, direction marks and the figure space are blanks",
         "\xC2\x85"
         "a\xE2\x80\x8E;\xE2\x80\x8F"
         "b\xE2\x80\x87",
         1, Row({"a", "b"})},
        {"other spaces are not",
         "\xE3\x80\x80"
         "a;b\xE2\x80\x83",
         1,
         Row({"\xE3\x80\x80"
              "a",
              "b\xE2\x80\x83"})},
    });
}

// A separator that is itself a blank is trimmed from the end of a line but not from its start,
// where it marks an empty first value. "\ta\t\t " loses everything after a and is then cut into an
// empty value and a, so the table has two columns. With a semicolon in the tab's place the empty
// values at the end would count. A line of tabs alone is trimmed away from its end and gives no
// record.
TEST(ConversionRules, KeepsTheEmptyFirstValueOfABlankSeparator) {
    ExpectRules({
        {"tab opening a line", "\tBergen\t7\n", 1, Row({"", "Bergen", "7"}), '\t'},
        {"blanks in front of an opening tab", " \tBergen\t7\t\n", 1, Row({"", "Bergen", "7"}),
         '\t'},
        {"tabs inside a line", "Oslo\t\t3\n", 1, Row({"Oslo", "", "3"}), '\t'},
        {"tabs only", "\t\t\n \t \n", 0, "", '\t'},
        {"trailing tabs and blanks add nothing", "\ta\t\t \r\nb\r\n", 2,
         Row({" ", "a"}) + Row({"b", " "}), '\t'},
        {"tab line left out", "\tName\tAge\n\tAnn\t31\n", 2, Row({"", "Ann", "31"}), '\t', true},
        {"space separator", "a b  c", 1, Row({"a", "b", "", "c"}), ' '},
        {"spaces opening a line", "  a b", 1, Row({"", "", "a", "b"}), ' '},
        {"a control byte as separator",
         "\x01"
         "a\x01"
         "b\x01",
         1, Row({"", "a", "b"}), '\x01'},
    });
}

// After trimming, a line has one value for each separator and one more if anything follows the
// last: "a;b;" has two, "a;;" two, "a;;b" three and ";" one. Cutting goes by bytes, not
// characters, so 0xC3 as separator splits the two-byte character in "Z\xC3\xBCrich" and leaves
// "\xBCrich". Line ends and Ctrl-Z are stronger than the separator: with '\n' as separator
// "a;b\nc" is still two records of one value each.
TEST(ConversionRules, CutsAtEverySeparatorByte) {
    ExpectRules({
        {"three values", "a;b;c", 1, Row({"a", "b", "c"})},
        {"blanks around separators", "a ; b ;c", 1, Row({"a", "b", "c"})},
        {"adjacent separators", "a;;b", 1, Row({"a", "", "b"})},
        {"a separator at the end adds no value", "a;b;", 1, Row({"a", "b"})},
        {"only the last empty value is lost", "a;;", 1, Row({"a", ""})},
        {"a separator alone", ";", 1, Row({""})},
        {"two separators alone", ";;", 1, Row({"", ""})},
        {"a separator at the start", ";a", 1, Row({"", "a"})},
        {"no separator", "abc", 1, Row({"abc"})},
        {"a blank value", "a; ;b", 1, Row({"a", "", "b"})},
        {"two-byte characters before the separator", "Z\xC3\xBCrich;12", 1,
         Row({"Z\xC3\xBCrich", "12"})},
        {"three-byte characters before the separator", "\xE6\x9D\xB1\xE4\xBA\xAC;13", 1,
         Row({"\xE6\x9D\xB1\xE4\xBA\xAC", "13"})},
        {"blanks inside a value stay", "New York;1", 1, Row({"New York", "1"})},
        {"no-break spaces framing a value", Nbsp + "a" + Nbsp + ";b", 1, Row({"a", "b"})},
        {"a value of one no-break space", "a;" + Nbsp + ";b", 1, Row({"a", "", "b"})},
        {"another separator", "1,5;2", 1, Row({"1", "5;2"}), ','},
        {"letters separate in one case only", "aXbxc", 1, Row({"a", "bxc"}), 'X'},
        {"a zero byte inside a value", "a\0b"s, 1, Row({"a\0b"s})},
        {"a byte of an 8-bit character set", "Name\xA7Qty\xA7Sum", 1, Row({"Name", "Qty", "Sum"}),
         '\xA7'},
        {"an 8-bit separator across words", "abcdefghij\xA7klmnopqrstu\xA7v\xA7", 1,
         Row({"abcdefghij", "klmnopqrstu", "v"}), '\xA7'},
        {"8-bit values", "\xE4\xA7\xFF\xA7\xA8", 1, Row({"\xE4", "\xFF", "\xA8"}), '\xA7'},
        {"a lead byte cuts its character",
         "Z\xC3\xBCrich\xC3"
         "1",
         1, Row({"Z", "\xBCrich", "1"}), '\xC3'},
        {"the highest byte", "a\xFF b\xFF", 1, Row({"a", "b"}), '\xFF'},
        {"a line end does not separate", "a;b\nc", 2, Row({"a;b"}) + Row({"c  "}), '\n'},
        {"Ctrl-Z as separator ends the input",
         "a\x1A"
         "b\nc",
         1, Row({"a"}), '\x1A'},
    });
}

// Values of every length from 0 to 17, so that the separator falls at every
// place of a word and of a block, made of bytes next to it or differing
// from it only in the high bit.
TEST(ConversionRules, FindsTheSeparatorWhereverItFalls) {
    // The semicolon is 0x3B. 0xBB differs from it in the high bit, ':' and '<' are 0x3A and 0x3C,
    // 0xBA and 0xBC are those two with the high bit set, and '+' is 0x2B, one other bit away. None
    // of them cuts or is trimmed, so every value must come out unchanged.
    const std::string NearSeparator = "\xBB:<\xBA\xBC+";
    std::string Line;
    std::string Expected;
    // The separator after the value of length L stands at offset L * (L + 3) / 2: 0, 2, 5, 9, 14
    // and so on up to 170. One line therefore reaches across more than two 64-byte blocks.
    for (std::size_t Length = 0; Length <= 17; ++Length) {
        std::string Value;
        for (std::size_t Index = 0; Index < Length; ++Index) {
            // Beginning at Length gives neighbouring values different first bytes: length 1 is ':'
            // and length 2 is '<' followed by 0xBA.
            Value += NearSeparator[(Length + Index) % NearSeparator.size()];
        }
        Line += Value + ";";
        // One record: each value is its column's width.
        Expected += Value + "  ";
    }
    // The word end keeps the last separator inside the line and makes a nineteenth value. The
    // value of length 0 shows in the expected row as its two-blank gap alone.
    ExpectRules({{"every length", Line + "end", 1, Expected + "end  \r\n"}});
}

// A value is cut and trimmed first; then, if it has at least two bytes and begins and ends with a
// quote, it loses those two and every doubled quote left inside becomes one. Four quotes lose the
// outer pair, and the two left become one; three quotes leave a lone one, which stays. Because
// cutting comes first, "x;y" in quotes falls into two values with one quote each, and neither is
// framed. Whether a value is a number is judged after the quotes are gone, so a quoted 12 aligns
// to the right.
TEST(ConversionRules, FreesValuesOfTheirFramingQuotes) {
    ExpectRules({
        {"quoted value", "\"a\";b", 1, Row({"a", "b"})},
        {"trimmed first, then freed", " \"a\" ;b", 1, Row({"a", "b"})},
        {"blanks inside the quotes stay", "\" a \"", 1, Row({" a "})},
        {"two quotes: an empty value", "\"\"", 1, Row({""})},
        {"an empty quoted value is a value", "a;\"\"", 1, Row({"a", ""})},
        {"one quote is too short to frame", "\"", 1, Row({"\""})},
        {"a lone middle quote stays", "\"\"\"", 1, Row({"\""})},
        {"a doubled quote inside becomes one", "\"\"\"\"", 1, Row({"\""})},
        {"doubled quote between letters", "\"a\"\"b\"", 1, Row({"a\"b"})},
        {"doubled quotes at both ends", "\"\"\"a\"\"\"", 1, Row({"\"a\""})},
        {"a lone quote inside stays", "\"a\"b\"", 1, Row({"a\"b"})},
        {"two doubled quotes", "\"a\"\"\"\"b\"", 1, Row({"a\"\"b"})},
        {"not framed: unchanged", "a\"\"b", 1, Row({"a\"\"b"})},
        {"opening quote only", "\"a", 1, Row({"\"a"})},
        {"closing quote only", "a\"", 1, Row({"a\""})},
        {"cutting never looks at quotes", "\"x;y\"", 1, Row({"\"x", "y\""})},
        {"every value freed", "\"a\"\"b\";\"c\"\"d\";\"e\"\"f\"", 1, Row({"a\"b", "c\"d", "e\"f"})},
        {"nothing inside is trimmed again", "\"" + Nbsp + "\"", 1, Row({Nbsp})},
        {"a quoted number is a number", "\"12\"\r\nabc", 2, Row({" 12"}) + Row({"abc"})},
        {"every line starts afresh",
         "\"a\"\"b\";c;d\nx\n\"v\"\"0\";\"v\"\"1\";\"v\"\"2\";\"v\"\"3\"\n\"q\"\"\"\n;", 5,
         Row({"a\"b", "c  ", "d  ", "   "}) + Row({"x  ", "   ", "   ", "   "}) +
             Row({"v\"0", "v\"1", "v\"2", "v\"3"}) + Row({"q\" ", "   ", "   ", "   "}) +
             Row({"   ", "   ", "   ", "   "})},
    });
}

// The table has as many columns as the record with the most values, wherever it stands, and
// shorter records are filled with blank cells. Empty values count too: "c;d;;;" has four
// separators and nothing after them, so it makes four columns, the last two of width 0. A cell
// that is missing or empty has no say in whether its column is numeric.
TEST(ConversionRules, CountsColumnsByTheLongestRecord) {
    std::string Many;
    std::string ManyRow;
    // Starting at 100 keeps every value, v100 to v399, at four bytes, so each column takes six
    // with its gap. The short record z is therefore followed by 299 * 6 blanks for the cells it
    // lacks.
    for (int Index = 100; Index < 400; ++Index) {
        const std::string Value = std::string("v").append(std::to_string(Index));
        Many.append(Index > 100 ? ";" : "").append(Value);
        ManyRow.append(Value).append("  ");
    }
    ExpectRules({
        {"a long record, then a short one", "a;b;c\nx\n", 2,
         Row({"a", "b", "c"}) + Row({"x", " ", " "})},
        {"the last record shortest", "1;2;3\n4;5;6\n7;8", 3,
         Row({"1", "2", "3"}) + Row({"4", "5", "6"}) + Row({"7", "8", " "})},
        {"the longest record in the middle", "a\nb;c;d;e\nf;g", 3,
         Row({"a", " ", " ", " "}) + Row({"b", "c", "d", "e"}) + Row({"f", "g", " ", " "})},
        {"the first record shortest", "Name\nAnn;31", 2, Row({"Name", "  "}) + Row({"Ann ", "31"})},
        {"numbers only in the longest record", "x\n1;22;333\nyy;z", 3,
         Row({" x", "  ", "   "}) + Row({" 1", "22", "333"}) + Row({"yy", " z", "   "})},
        {"values all empty", ";;\n", 1, Row({"", ""})},
        {"empty values beyond every column met", "a;b\nc;d;;;\n", 2,
         Row({"a", "b", "", ""}) + Row({"c", "d", "", ""})},
        {"widths from every record", "a;bb;ccc\nd;e;ffff\ng;h", 3,
         Row({"a", "bb", "ccc "}) + Row({"d", "e ", "ffff"}) + Row({"g", "h ", "    "})},
        {"empty values neither widen nor type", ";x\n5;", 2, Row({" ", "x"}) + Row({"5", " "})},
        {"three hundred values", Many + "\nz", 2,
         ManyRow + "\r\n" + "z   " + "  " + Blanks(299 * 6) + "\r\n"},
    });
}

// The line left out is the first one that is not blank, and it still counts as a record:
// "Name;Age\nAnn;31" after a blank line gives 2 records but one row. It must leave no trace in the
// layout. "LongHeader;7;x;y" has four values, yet the table below it has two columns of widths 2
// and 2, and the 7 does not make the second one numeric.
TEST(ConversionRules, LeavesOutTheFirstLineUnderSkip) {
    ExpectRules({
        {"first line left out", "\nName;Age\nAnn;31\n", 2, Row({"Ann", "31"}), ';', true},
        {"only line left out", "\n  \n\nx\n\n", 1, "", ';', true},
        {"first line kept without the option", "Name;Age\nAnn;31\n", 2,
         Row({"Name", "Age"}) + Row({"Ann ", " 31"})},
        {"byte-order mark left out with the first line", ByteOrderMark + "Name\r\nAnn\r\n", 2,
         Row({"Ann"}), ';', true},
        {"the line left out is neither measured nor typed", "LongHeader;7;x;y\nab;c\nd;ee", 3,
         Row({"ab", "c "}) + Row({"d ", "ee"}), ';', true},
        {"a line of blanks is not the first line", " \t\r\n" + Nbsp + "\r\nhead\r\nbody\r\n", 2,
         Row({"body"}), ';', true},
        {"a header over numbers is numeric", "Qty\n12", 2, Row({"Qty"}) + Row({" 12"})},
        {"unless it is left out", "Qty\n12", 2, Row({"12"}), ';', true},
        {"Ctrl-Z in the line left out",
         "head\x1A"
         "a;1",
         1, "", ';', true},
        {"empty input", "", 0, "", ';', true},
    });
}

// A Ctrl-Z closes the record it stands in, as in "b\x1A", but begins none: after "yy;2\n" it adds
// nothing to the 2 records. What follows it must not reach the widths either, or "zzzzzz;333"
// would widen both columns. In "a\n\rb\r\r\n" the extra line ends only make blank lines, which are
// left out.
TEST(ConversionRules, EndsLinesAtLfCrOrCrLfAndTheInputAtCtrlZ) {
    ExpectRules({
        {"every kind of line end", "a;1\rb;2\r\nc;3\nd;4", 4,
         Row({"a", "1"}) + Row({"b", "2"}) + Row({"c", "3"}) + Row({"d", "4"})},
        {"LF CR is two line ends", "a\n\rb\r\r\n", 2, Row({"a"}) + Row({"b"})},
        {"Ctrl-Z ends the input", "a;1\nb\x1A\nc;3", 2, Row({"a", "1"}) + Row({"b", " "})},
        {"Ctrl-Z at the start",
         "\x1A"
         "a;b",
         0, ""},
        {"Ctrl-Z after blanks in a value",
         "a;b  \x1A"
         "c",
         1, Row({"a", "b"})},
        {"Ctrl-Z right after a CR", "a\r\x1A\nb", 1, Row({"a"})},
        {"nothing after a Ctrl-Z is measured",
         "x;1\nyy;2\n\x1A"
         "zzzzzz;333",
         2, Row({"x ", "1"}) + Row({"yy", "2"})},
        {"zero bytes are blanks at the edges", "a\0;\0b\0\n\0\0\n"s, 1, Row({"a", "b"})},
        {"no line end after the last line", "a;1\rb;2", 2, Row({"a", "1"}) + Row({"b", "2"})},
    });
}

// One integer makes a whole column numeric, and then all its cells align to the right, the header
// and other text included. Alignment shows only in a cell narrower than its column, so most cases
// add a short second value for that. Under "integer forms" the letters a to f are pushed right and
// g is not: 9223372036854775808 is one more than a signed 64-bit integer holds, so its column is
// text.
TEST(ConversionRules, MeasuresAndTypesEveryColumn) {
    // The zeros keep the length apart from the size of the number. 254 zeros and a 7 have the
    // value 7, and 256 zeros the value 0, so only the limit of 255 bytes can tell them apart; 300
    // sevens are also far too large a number.
    const std::string Digits300(300, '7');
    const std::string Zeros255 = std::string(254, '0') + "7";
    const std::string Zeros256(256, '0');
    ExpectRules({
        {"header over numbers", "Qty\n1250\n7", 3, Row({" Qty"}) + Row({"1250"}) + Row({"   7"})},
        {"one integer suffices", "abc\n12\nx", 3, Row({"abc"}) + Row({" 12"}) + Row({"  x"})},
        {"decimals are text", "1.5\n2.25", 2, Row({"1.5 "}) + Row({"2.25"})},
        {"signs alone are text", "-\n+", 2, Row({"-"}) + Row({"+"})},
        {"hexadecimal", "XF\nabc", 2, Row({" XF"}) + Row({"abc"})},
        {"integer forms", "$ff;x1F;%101;&17;-0;+5;9223372036854775808\na;b;c;d;e;f;g", 2,
         Row({"$ff", "x1F", "%101", "&17", "-0", "+5", "9223372036854775808"}) +
             Row({"  a", "  b", "   c", "  d", " e", " f", "g"s + Blanks(18)})},
        {"grouped and unit numbers are text", "1,000;12 kg\nx;y", 2,
         Row({"1,000", "12 kg"}) + Row({"x    ", "y    "})},
        {"blanks in front of a number are trimmed first", "  -7 ;x\n8;y", 2,
         Row({"-7", "x"}) + Row({" 8", "y"})},
        {"300 digits are text", Digits300 + "\nabc", 2,
         Row({Digits300}) + Row({"abc" + Blanks(297)})},
        {"255 bytes of digits are a number", Zeros255 + "\nx", 2,
         Row({Zeros255}) + Row({Blanks(254) + "x"})},
        {"256 bytes of digits are text", Zeros256 + "\nx", 2,
         Row({Zeros256}) + Row({"x"s + Blanks(255)})},
        {"widths count bytes", "Z\xC3\xBCrich\nab", 2, Row({"Z\xC3\xBCrich"}) + Row({"ab     "})},
        {"an all-empty column", "a;;1\nbb;;22", 2, Row({"a ", "", " 1"}) + Row({"bb", "", "22"})},
        {"worked example", "Name;Qty;City\r\nApple;1250;Bern\r\nKiwi;7;Z\xC3\xBCrich\r\n", 3,
         "Name    Qty  City     \r\n"
         "Apple  1250  Bern     \r\n"
         "Kiwi      7  Z\xC3\xBCrich  \r\n"},
    });
}

// Text cells are padded behind the value and cells of a numeric column in front of it, up to the
// widest value in bytes. The gap of two blanks follows the last column as well, so lines end in
// blanks before the line break.
TEST(ConversionRules, PadsEveryCellToItsColumn) {
    const std::string Long(300, 'L');
    // Sized from the constant so that the value stays longer than the output buffer if that
    // buffer's size changes.
    const std::string Huge(DefaultOutputBuffer + 100, 'H');
    std::string ManyInput;
    std::string ManyOutput;
    // Index 3, for example, gives "n3;21" and the cells "n3   " and "   21". Every output line has
    // 16 bytes, 32000 in all.
    for (int Index = 0; Index < 2000; ++Index) {
        const std::string Name = std::string("n").append(std::to_string(Index));
        const std::string Number = std::to_string(Index * 7);
        ManyInput += Name + ";" + Number + "\r\n";
        // Widths 5 ("n1999") and 5 ("13993", numeric).
        ManyOutput += Row({Name + Blanks(5 - Name.size()), Blanks(5 - Number.size()) + Number});
    }
    ExpectRules({
        {"short records padded with empty cells", "Name;Qty;City\nKiwi\nFig;12", 3,
         Row({"Name", "Qty", "City"}) + Row({"Kiwi", "   ", "    "}) +
             Row({"Fig ", " 12", "    "})},
        {"a text last column", "a;bb\nc;d", 2, Row({"a", "bb"}) + Row({"c", "d "})},
        {"a 300-byte value", Long + ";1\nx;2", 2,
         Row({Long, "1"}) + Row({"x"s + Blanks(299), "2"})},
        // A short value is placed apart from a longer one, which the
        // cells' widths alone place.
        {"values of about 32 bytes in numeric and text cells",
         std::string(32, '0') + "1" + ";" + std::string(33, 'w') + "\n" + std::string(31, '0') +
             "2" + ";" + std::string(32, 'v') + "\n" + std::string(30, '0') + "3" + ";" +
             std::string(31, 'u'),
         3,
         Row({std::string(32, '0') + "1", std::string(33, 'w')}) +
             Row({Blanks(1) + std::string(31, '0') + "2", std::string(32, 'v') + Blanks(1)}) +
             Row({Blanks(2) + std::string(30, '0') + "3", std::string(31, 'u') + Blanks(2)})},
        {"many lines", ManyInput, 2000, ManyOutput},
    });
    // At the program's sizes a line longer than the output buffer and the
    // window; the tiny cuts, whose every line is longer than both, would
    // read it a few bytes at a time.
    const TCut Larger[] = {EngineCuts[0], {65536, 65536 + WindowSlack, 4096, 4}};
    // The 1 makes the first column numeric, so the short record needs DefaultOutputBuffer + 99
    // blanks in front of it. Its padding alone is longer than the buffer, as the value of the
    // first record is.
    ExpectRules({{"a value longer than the buffer and the window, then a short record",
                  Huge + ";x\n1", 2, Row({Huge, "x"}) + Row({Blanks(Huge.size() - 1) + "1", " "})}},
                Larger);
}

// Values and runs of blanks here are thousands of bytes long, far more than the small windows
// hold, so trimming, freeing of quotes, the number test and the length must all carry over from
// one piece to the next.
TEST(ConversionRules, TakesLongValuesAndLongBlanksWhole) {
    const std::string Big(5000, 'w');
    const std::string Quoted(3000, 'q');
    // A doubled quote at every place of the pieces it is read in.
    const std::string Pairs = Repeat("ab\"\"", 1000);
    // What Pairs becomes once its framing quotes are gone: each group of four bytes turns into
    // three, so 4000 bytes give 3000.
    const std::string Unpaired = Repeat("ab\"", 1000);
    const std::string Zeros255 = std::string(254, '0') + "7";
    const std::string Zeros256(256, '0');
    // In the numeric column Big sets a width of 5000. The quoted value has 4002 bytes in the input
    // but 3000 once freed, so 2000 blanks go in front of it; its raw length would give 998. The
    // limit of 255 bytes for a number likewise applies to the freed and trimmed value: 257 bytes
    // with their quotes still pass, and the 3000 blanks on either side do not count.
    ExpectRules(
        {
            {"a long value with doubled quotes everywhere", "\"" + Pairs + "\";1", 1,
             Row({Unpaired, "1"})},
            {"a long value of quotes only", "\""s + std::string(2000, '"') + "\"", 1,
             Row({std::string(1000, '"')})},
            {"two quotes framed by long blanks are an empty value",
             Blanks(3000) + "\"\"" + Blanks(3000) + ";1", 1, Row({"", "1"})},
            // Its length, counted without the doubled quotes, places it.
            {"a quoted long value in a numeric column", "\"" + Pairs + "\"\n7\n" + Big, 3,
             Row({Blanks(2000) + Unpaired}) + Row({Blanks(4999) + "7"}) + Row({Big})},
            {"255 digits framed by long blanks are a number",
             Blanks(3000) + Zeros255 + Blanks(3000) + "\nx", 2,
             Row({Zeros255}) + Row({Blanks(254) + "x"})},
            {"257 bytes that unquote to 255 digits are a number", "\"" + Zeros255 + "\"\nx", 2,
             Row({Zeros255}) + Row({Blanks(254) + "x"})},
            {"256 digits framed by long blanks are text",
             Blanks(3000) + Zeros256 + Blanks(3000) + "\nx", 2,
             Row({Zeros256}) + Row({"x"s + Blanks(255)})},
        },
        LongValueCuts);
    // These cases run at the default EngineCuts, without the two extra cuts of LongValueCuts. The
    // blanks of two and three bytes, 4000 bytes of them before v and 4500 after it, have to be
    // recognised also where a piece ends inside one. In the long quoted value the three quotes at
    // the end are a doubled one and the closing one, so one quote is left after the 3000 letters.
    ExpectRules({
        {"a line longer than the window", "k;" + Big + "\r\nz", 2,
         Row({"k", Big}) + Row({"z", Blanks(Big.size())})},
        {"a value framed by long runs of blanks", Blanks(3000) + "v" + Blanks(3000) + ";1", 1,
         Row({"v", "1"})},
        {"a value framed by long runs of long blanks",
         Repeat(Nbsp, 2000) + "v" + Repeat(Ellipsis, 1000) + Repeat(ByteOrderMark, 500) + ";2", 1,
         Row({"v", "2"})},
        {"a long blank value between values", "a;" + Blanks(5000) + ";b", 1, Row({"a", "", "b"})},
        {"a long quoted value", "\"" + Quoted + "\"\"\"", 1, Row({Quoted + "\""})},
        {"a long line of blanks only", Blanks(20000) + Repeat(Nbsp, 100) + "\nx", 1, Row({"x"})},
        {"a long last value without a line end", "a\n" + Big, 2,
         Row({"a"s + Blanks(4999)}) + Row({Big})},
    });
}

// A separator byte that can be the last byte of a blank of two or three
// bytes: the whole line is trimmed first as characters (from the start up
// to a character that begins with the separator byte, from the end
// regardless of it), then cut at every separator byte, and every piece is
// trimmed again.
TEST(ConversionRules, TrimsTheLineWholeWhereTheSeparatorCanEndABlank) {
    // Cutting first would tear such blanks apart: with separator A0, "\xC2\xA0x\xA0y" would begin
    // with a value of the lone byte 0xC2, but trimmed whole it gives x and y. With separator C2
    // trimming stops in front of the opening blank, whose first byte then cuts, leaving an empty
    // value and "\xA0a"; the same blank at the end of the line is still removed. In
    // "a\x9F\xC2\x9F" the closing blank goes first, and the separator then left at the end adds no
    // value. Inside a line nothing protects a blank: "a\xC2\xA0b" is cut at A0 and keeps "a\xC2".
    ExpectRules({
        {"no-break space opening a line, separator A0",
         "\xC2\xA0"
         "x\xA0"
         "y\r\nab\xA0"
         "cd\r\n",
         2, Row({"x ", "y "}) + Row({"ab", "cd"}), '\xA0'},
        {"byte-order mark, separator BB",
         ByteOrderMark + "Name\xBB"
                         "Age\nAnn\xBB"
                         "31\n",
         2, Row({"Name", "Age"}) + Row({"Ann ", " 31"}), '\xBB'},
        {"ellipsis at both ends, separator 80",
         "\xE2\x80\xA6"
         "a\x80"
         "b\xE2\x80\xA6\nq\x80r\n",
         2, Row({"a", "b"}) + Row({"q", "r"}), '\x80'},
        {"no-break space closing a line, separator A0",
         "a\xA0"
         "b\xC2\xA0",
         1, Row({"a", "b"}), '\xA0'},
        {"ellipsis at both ends, separator A6",
         Ellipsis +
             "a\xA6"
             "b" +
             Ellipsis,
         1, Row({"a", "b"}), '\xA6'},
        {"byte-order mark at both ends, separator BF",
         ByteOrderMark +
             "x\xBF"
             "y" +
             ByteOrderMark,
         1, Row({"x", "y"}), '\xBF'},
        {"ellipsis closing a line, separator E2",
         "a\xE2"
         "b" +
             Ellipsis,
         1, Row({"a", "b"}), '\xE2'},
        {"C1 control at both ends, separator 85",
         "\xC2\x85"
         "a\x85"
         "b\xC2\x85",
         1, Row({"a", "b"}), '\x85'},
        {"a blank that ends the line after the separator, separator 9F",
         "\xC2\x9F"
         "a\x9F\xC2\x9F",
         1, Row({"a"}), '\x9F'},
        {"a line of no-break spaces only, separator A0", Nbsp + Nbsp + "\r\nz", 1, Row({"z"}),
         '\xA0'},
        {"a line of blanks is not the line left out, separator A0",
         Nbsp + "\nhead\xA0"
                "x\nv\xA0"
                "w",
         2, Row({"v", "w"}), '\xA0', true},
        // Trimming from the start stops in front of a character that begins
        // with the separator byte; what follows that byte is a broken
        // sequence, and no blank.
        {"a blank beginning with the separator opens the line, separator C2",
         Nbsp +
             "a\xC2"
             "b" +
             Nbsp,
         1,
         Row({"",
              "\xA0"
              "a",
              "b"}),
         '\xC2'},
        {"a byte-order mark beginning with the separator, separator EF",
         ByteOrderMark + "x\xEF"
                         "y",
         1,
         Row({"",
              "\xBB\xBF"
              "x",
              "y"}),
         '\xEF'},
        // Inside the line every separator byte cuts, also one in a blank.
        {"a no-break space inside a line is cut, separator A0",
         "a\xC2\xA0"
         "b",
         1, Row({"a\xC2", "b"}), '\xA0'},
        {"a value of one no-break space, separator A0",
         "a\xA0\xC2\xA0\xA0"
         "b",
         1, Row({"a", "\xC2", "", "b"}), '\xA0'},
    });
}
} // namespace
} // namespace kolvanta
