#include "table/BlankTrimmer.h"

#include "TestSupport.h"
#include "bytes/ByteScan.h"

#include <array>
#include <cstddef>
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
    }
}

// The word tests of the scans against the rule for one byte: every byte
// value at every place of a word of spaces, and of a word of letters.
TEST(AsciiBlankWords, AgreeWithTheRuleForOneByteAtEveryPlace) {
    for (unsigned Value = 0; Value < 256; ++Value) {
        const auto Byte = static_cast<char>(Value);
        const bool Visible = Value >= 0x21 && Value <= 0x7E;
        EXPECT_EQ(IsVisibleAscii(static_cast<unsigned char>(Value)), Visible) << Value;
        for (std::size_t Place = 0; Place < 8; ++Place) {
            SCOPED_TRACE(testing::Message() << "byte " << Value << " at " << Place);
            std::string Spaces(8, ' ');
            std::string Letters(8, 'v');
            Spaces[Place] = Byte;
            Letters[Place] = Byte;
            EXPECT_EQ(AreLowAsciiBlanks(LoadWord(Spaces.data())), Value <= 0x20);
            EXPECT_EQ(AreVisibleAscii(LoadWord(Letters.data())), Visible);
        }
    }
}

// Where a separator byte stands in the blanks of two or three bytes, found
// by asking the trimmer about every well-formed character of two or three
// bytes, must be exactly what the scan is told: a blank added to the
// trimmer alone fails here.
TEST(FindSeparatorInBlanks, NamesEveryPlaceOfEveryByteInABlank) {
    std::array<bool, 256> Inside{};
    std::array<bool, 256> Leads{};
    std::array<std::array<bool, 256>, 256> Follows{};
    const auto Note = [&](const std::string& Character) {
        if (!TrimBlanks(Character).empty()) {
            return;
        }
        for (std::size_t At = 0; At < Character.size(); ++At) {
            const auto Byte = static_cast<unsigned char>(Character[At]);
            Inside[Byte] = true;
            if (At == 0) {
                Leads[Byte] = true;
            } else {
                Follows[Byte][static_cast<unsigned char>(Character[At - 1])] = true;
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
    for (int Byte = 0; Byte <= 0xFF; ++Byte) {
        SCOPED_TRACE(Byte);
        const TSeparatorInBlanks Found = FindSeparatorInBlanks(static_cast<char>(Byte));
        EXPECT_EQ(Found.Inside, Inside[static_cast<std::size_t>(Byte)]);
        EXPECT_EQ(Found.Leads, Leads[static_cast<std::size_t>(Byte)]);
        EXPECT_EQ(Found.Follows, Follows[static_cast<std::size_t>(Byte)]);
    }
}
} // namespace
} // namespace kolvanta
