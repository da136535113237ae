#include "table/BlankTrimmer.h"

#include "TestSupport.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
using testing_support::ByteOrderMark;
using testing_support::DescribeBytes;
using testing_support::Ellipsis;
using testing_support::NarrowNbsp;
using testing_support::Nbsp;

const std::string Zero(1, '\0');

TEST(TrimBlanks, RemovesBlanksAtBothEndsOnly) {
    struct TCase {
        std::string Text;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"  a b  ", "a b"}, // blanks inside stay
        {"a \t" + Nbsp + "b", "a \t" + Nbsp + "b"},
        {"", ""},
        // Texts made only of blanks
        {" \t\r\n\x01\x1F\x7F", ""},
        {Nbsp + ByteOrderMark + " \t" + Nbsp, ""},
        {Ellipsis + Ellipsis, ""},
        {"\xC2\x80\xC2\x9F", ""},                     // the first and last C1 control
        {"\xE2\x80\x87\xE2\x80\x8E\xE2\x80\x8F", ""}, // figure space, direction marks
        // Each blank removed where it stands
        {ByteOrderMark + "Name", "Name"},
        {ByteOrderMark + " Name;Age ", "Name;Age"},
        {"Wait" + Ellipsis, "Wait"},
        {Nbsp + "a", "a"},
        {"a" + Nbsp, "a"},
        {"\xE2\x80\x8F"
         "a\xE2\x80\x8E",
         "a"},
        {Zero + "a" + Zero + "b" + Zero, "a" + Zero + "b"}, // zero bytes are controls
        // Characters that look blank but are not, and what lies beyond them
        {NarrowNbsp + " a", NarrowNbsp + " a"},
        {"a " + NarrowNbsp, "a " + NarrowNbsp},
        {"\xE2\x80\x80"
         "a",
         "\xE2\x80\x80"
         "a"},                              // U+2000
        {"a\xE2\x80\x8B", "a\xE2\x80\x8B"}, // U+200B
        {"\xE3\x80\x80"
         "a",
         "\xE3\x80\x80"
         "a"},                              // U+3000
        {"a\xC2\xA1", "a\xC2\xA1"},         // U+00A1 follows the no-break space
        {"a\xEF\xBB\xBE", "a\xEF\xBB\xBE"}, // U+FEFE next to the byte-order mark
        {"a\xE2\x81\xA6", "a\xE2\x81\xA6"}, // U+2066 shares the ellipsis's last byte
        // A byte that belongs to no well-formed sequence stops trimming
        {"\x80 a ", "\x80 a"},
        {" a \x80", "a \x80"},
        {"\xFF a ", "\xFF a"},
        {" a \xFF", "a \xFF"},
        {"\xC2 a", "\xC2 a"},         // lead byte without its continuation
        {"a \xC2", "a \xC2"},         // lead byte at the very end
        {"a \x80\xA6", "a \x80\xA6"}, // an ellipsis tail without its lead
        {"a \xBB\xBF", "a \xBB\xBF"},
        {"a \xE2\x80", "a \xE2\x80"}, // an ellipsis cut short
        {"\xE2\x80 a", "\xE2\x80 a"},
        {"a\xF0" + Ellipsis, "a\xF0"}, // the ellipsis is the last character
        {"a\xC2" + Nbsp, "a\xC2"},
        // Overlong and out-of-range forms are not blank
        {"\xC0\xA0 a", "\xC0\xA0 a"}, // space in two bytes
        {"\xC1\xA0 a", "\xC1\xA0 a"},
        {"a \xE0\x80\xA6", "a \xE0\x80\xA6"},
        {"\xE0\x82\xA0 a", "\xE0\x82\xA0 a"},         // no-break space in three bytes
        {"a \xF0\x82\x80\xA6", "a \xF0\x82\x80\xA6"}, // ellipsis in four bytes
        {"\xF4\x90\x80\x80 a", "\xF4\x90\x80\x80 a"}, // beyond U+10FFFF
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Text));
        EXPECT_EQ(TrimBlanks(Case.Text), Case.Expected);
        // A separator that is not blank and does not occur changes nothing.
        EXPECT_EQ(TrimBlanksUntil(Case.Text, ';'), Case.Expected);
    }
}

TEST(TrimBlanksUntil, KeepsABlankSeparatorOpeningTheText) {
    struct TCase {
        std::string Text;
        char Stop;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"\tBergen\t7", '\t', "\tBergen\t7"},
        {" \t a", '\t', "\t a"},
        {Nbsp + "\t" + Nbsp + "a", '\t', "\t" + Nbsp + "a"},
        {"a\t", '\t', "a"}, // the end is trimmed as always
        {"a\t \t", '\t', "a"},
        {"\t", '\t', ""}, // only blanks and separators: empty
        {" \t \t ", '\t', ""},
        {"\t" + Ellipsis + ByteOrderMark, '\t', ""},
        {"  a b ", ' ', "  a b"},
        {"\t a", ' ', " a"},
        {"\x01"
         "a",
         '\x01',
         "\x01"
         "a"},
        {" ; a ", ';', "; a"}, // a separator that is not blank stops trimming anyway
        {" a ; ", ';', "a ;"},
        {" ; ", ';', ";"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Text) + " until " + DescribeBytes({&Case.Stop, 1}));
        EXPECT_EQ(TrimBlanksUntil(Case.Text, Case.Stop), Case.Expected);
    }
}

// The bytes of long blanks, found by asking the trimmer about every well-
// formed character of two or three bytes, must be exactly the bytes that
// the separator test names: a blank added to the trimmer alone fails here.
TEST(IsByteOfLongBlank, NamesEveryByteOfEveryBlankOfTwoOrThreeBytes) {
    std::array<bool, 256> Found{};
    const auto Note = [&Found](const std::string& Character) {
        if (TrimBlanks(Character).empty()) {
            for (const char Byte : Character) {
                Found[static_cast<unsigned char>(Byte)] = true;
            }
        }
    };
    for (int Lead = 0xC2; Lead <= 0xDF; ++Lead) {
        for (int Tail = 0x80; Tail <= 0xBF; ++Tail) {
            Note({static_cast<char>(Lead), static_cast<char>(Tail)});
        }
    }
    for (int Lead = 0xE0; Lead <= 0xEF; ++Lead) {
        for (int Middle = Lead == 0xE0 ? 0xA0 : 0x80; Middle <= 0xBF; ++Middle) {
            for (int Tail = 0x80; Tail <= 0xBF; ++Tail) {
                Note({static_cast<char>(Lead), static_cast<char>(Middle), static_cast<char>(Tail)});
            }
        }
    }
    for (int Byte = 0x80; Byte <= 0xFF; ++Byte) {
        SCOPED_TRACE(Byte);
        EXPECT_EQ(IsByteOfLongBlank(static_cast<char>(Byte)),
                  Found[static_cast<std::size_t>(Byte)]);
    }
    // ASCII blanks are single bytes, which a blank separator handles itself.
    EXPECT_FALSE(IsByteOfLongBlank(' '));
    EXPECT_FALSE(IsByteOfLongBlank('\t'));
    EXPECT_FALSE(IsByteOfLongBlank(';'));
}
} // namespace
} // namespace kolvanta
