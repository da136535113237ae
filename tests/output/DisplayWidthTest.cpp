#include "output/DisplayWidth.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::ByteOrderMark;
using testing_support::DescribeBytes;

// CodePoint in UTF-8, surrogates encoded as if they were characters.
std::string EncodeCodePoint(std::uint32_t CodePoint) {
    const auto Byte = [](std::uint32_t Bits) { return static_cast<char>(Bits); };
    if (CodePoint < 0x80) {
        return {Byte(CodePoint)};
    }
    if (CodePoint < 0x800) {
        return {Byte(0xC0 | CodePoint >> 6), Byte(0x80 | (CodePoint & 0x3F))};
    }
    if (CodePoint < 0x10000) {
        return {Byte(0xE0 | CodePoint >> 12), Byte(0x80 | (CodePoint >> 6 & 0x3F)),
                Byte(0x80 | (CodePoint & 0x3F))};
    }
    return {Byte(0xF0 | CodePoint >> 18), Byte(0x80 | (CodePoint >> 12 & 0x3F)),
            Byte(0x80 | (CodePoint >> 6 & 0x3F)), Byte(0x80 | (CodePoint & 0x3F))};
}

// Every case counts the same wherever it stands in the eight-byte words of
// the ASCII test: alone, and after and before ASCII of every length up to
// two words.
TEST(DisplayWidth, CountsEveryCharacterByItsClass) {
    struct TCase {
        std::string Text;
        std::uint64_t Expected;
    };
    const TCase Cases[] = {
        // ASCII, controls and zero bytes included
        {"", 0},
        {"a", 1},
        {"Lisbon", 6},
        {"a value well over two words long", 32},
        {"\t\x7F", 2},
        {std::string("a\0b", 3), 3},
        // Latin: precomposed, and with combining marks (Mn) that count 0
        {"\xC3\xA9", 1},
        {"e\xCC\x81", 1},
        {"Zu\xCC\x88"
         "rich",
         6},
        {"S\xC3\xA3o Paulo", 9},
        {"\xCC\x81", 0},
        {"a\xCC\x81\xCC\x82\xCC\x83", 1},
        // The edges of the first ranges: U+02FF, U+0300, U+036F, U+0370
        {"\xCB\xBF", 1},
        {"\xCC\x80", 0},
        {"\xCD\xAF", 0},
        {"\xCD\xB0", 1},
        // An enclosing mark (Me)
        {"1\xE2\x83\x9D", 1},
        // Cyrillic, C1 control, Latin-1 punctuation
        {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", 6},
        {"\xC2\x85", 1},
        {"\xC2\xAB\xC2\xBB", 2},
        // CJK ideographs, kana, fullwidth forms, Hangul: 2 each
        {"\xE6\xBC\xA2\xE5\xAD\x97", 4},
        {"\xE6\x9D\xB1\xE4\xBA\xAC Tokyo", 10},
        {"\xE3\x81\x8B\xE3\x81\xAA", 4},
        {"\xEF\xBC\xA1\xEF\xBC\xA2", 4},
        {"\xED\x95\x9C\xEA\xB8\x80", 4},
        // Halfwidth katakana (H) counts 1
        {"\xEF\xBD\xB6", 1},
        // The first wide range, U+1100..U+115F, and what follows it
        {"\xE1\x84\x80", 2},
        {"\xE1\x85\x9F", 2},
        {"\xE1\x85\xA0", 1},
        // Emoji that EastAsianWidth.txt marks W, in the BMP and beyond
        {"\xE2\x8C\x9A", 2},
        {"\xF0\x9F\x98\x80", 2},
        {"\xF0\x9F\x91\x8D", 2},
        // A neutral symbol with an emoji variation selector: 1 + 0
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 1},
        // A narrow symbol and a wide one with no combining mark between
        // their code points, in both orders
        {"\xE2\x9D\xA4\xE2\x8C\x9A", 3},
        {"\xE2\x8C\x9A\xE2\x9D\xA4", 3},
        // The zero-width characters
        {"a\xE2\x80\x8B"
         "b",
         2},
        {"\xE2\x81\xA0", 0},
        {ByteOrderMark + "id", 2},
        {"\xEF\xB8\x80", 0},
        {"\xEF\xB8\x8F", 0},
        // A variation selector of the supplement (Mn) beyond the BMP
        {"\xE6\xBC\xA2\xF3\xA0\x84\x80", 2},
        // U+FE10, just after the variation selectors, is wide
        {"\xEF\xB8\x90", 2},
        // Combining marks that EastAsianWidth.txt calls wide count 0:
        // U+3099 after a kana, U+302A after an ideograph; U+3029 is wide
        {"\xE3\x81\x8B\xE3\x82\x99", 2},
        {"\xE6\xBC\xA2\xE3\x80\xAA", 2},
        {"\xE3\x80\xA9", 2},
        // Reserved code points inside wide ranges count 2, outside 1
        {"\xEF\xA9\xAE", 2},
        {"\xF0\xAA\x9B\xA0", 2},
        {"\xF0\xBF\xBF\xBD", 2},
        {"\xF0\xBF\xBF\xBE", 1},
        {"\xF3\xA0\x80\x80", 1},
        // The last code point, and the first one above it
        {"\xF4\x8F\xBF\xBF", 1},
        {"\xF4\x90\x80\x80", 4},
        // Stray continuation bytes and bytes that never start a character
        {"\x80", 1},
        {"\xBF\xBF", 2},
        {"\xFE\xFF", 2},
        {"\xF8\x88\x80\x80\x80", 5},
        {"\xF5\x80\x80\x80", 4},
        // Sequences cut short, at the end and before another byte
        {"\xC3", 1},
        {"\xC3"
         "A",
         2},
        {"\xE6\xBC", 2},
        {"\xE6\xBC"
         "A",
         3},
        {"\xF0\x9F\x98", 3},
        // A broken lead before a whole character, which still counts 2
        {"\xE6\xE6\xBC\xA2", 3},
        {"\xE6\xBC\xA2\x80", 3},
        // Overlong forms
        {"\xC0\xAF", 2},
        {"\xC1\xBF", 2},
        {"\xE0\x80\xAF", 3},
        {"\xE0\x9F\xBF", 3},
        {"\xF0\x80\x80\xAF", 4},
        {"\xF0\x8F\xBF\xBF", 4},
        // Surrogates encoded in UTF-8, and the code points around them
        {"\xED\xA0\x80", 3},
        {"\xED\xBF\xBF", 3},
        {"\xED\x9F\xBF", 1},
        {"\xEE\x80\x80", 1},
    };
    const std::string Ascii = "0123456789abcdef";
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Text));
        EXPECT_EQ(DisplayWidth(Case.Text), Case.Expected);
        for (std::size_t Length = 1; Length <= Ascii.size(); ++Length) {
            const std::string_view Around = std::string_view(Ascii).substr(0, Length);
            EXPECT_EQ(DisplayWidth(std::string(Around) + Case.Text), Length + Case.Expected)
                << Length << " ASCII bytes in front";
            EXPECT_EQ(DisplayWidth(Case.Text + std::string(Around)), Case.Expected + Length)
                << Length << " ASCII bytes after";
        }
    }
}

// A value counts the sum of its characters however they follow one
// another: every code point in order and in a shuffled order, against each
// one alone (the full-range comparison holds the single widths against the
// Unicode data).
TEST(DisplayWidth, CountsAValueAsTheSumOfItsCharacters) {
    std::vector<std::uint32_t> CodePoints(0x110000);
    for (std::uint32_t CodePoint = 0; CodePoint < CodePoints.size(); ++CodePoint) {
        CodePoints[CodePoint] = CodePoint;
    }
    std::uint64_t Sum = 0;
    for (const std::uint32_t CodePoint : CodePoints) {
        Sum += DisplayWidth(EncodeCodePoint(CodePoint));
    }
    std::mt19937 Random(7);
    for (const bool Shuffled : {false, true}) {
        if (Shuffled) {
            std::shuffle(CodePoints.begin(), CodePoints.end(), Random);
        }
        std::string Value;
        for (const std::uint32_t CodePoint : CodePoints) {
            Value += EncodeCodePoint(CodePoint);
        }
        EXPECT_EQ(DisplayWidth(Value), Sum) << (Shuffled ? "shuffled" : "in order");
    }
}

// The bytes after a value are not its own, even where they would finish
// its last character: here a combining mark that would make the width
// one less.
TEST(DisplayWidth, ReadsNothingAfterTheValue) {
    const std::string Bytes = "abcdefgh\xCC\x81";
    EXPECT_EQ(DisplayWidth(std::string_view(Bytes).substr(0, 9)), 9U);
    EXPECT_EQ(DisplayWidth(std::string_view(Bytes).substr(8, 1)), 1U);
    EXPECT_EQ(DisplayWidth(std::string_view(Bytes).substr(0, 0)), 0U);
}
// Splits Text into pieces at the given places, in order, and counts them
// one after another.
std::uint64_t CountInPieces(std::string_view Text, std::initializer_list<std::size_t> Cuts) {
    TWidthCounter Counter;
    std::size_t From = 0;
    for (const std::size_t Cut : Cuts) {
        CountPieceWidth(Counter, Text.substr(From, Cut - From));
        From = Cut;
    }
    CountPieceWidth(Counter, Text.substr(From));
    return FinishWidth(Counter);
}

// A value read in pieces counts what it counts whole, wherever the pieces
// end: inside a character, inside a sequence cut short or broken, between
// a character and its combining mark, with pieces of one byte.
TEST(DisplayWidth, CountsAValueInPiecesAsAWhole) {
    const std::string Texts[] = {
        "Zu\xCC\x88rich \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80!",
        "\xE6\xBC\xA2\xE5\xAD\x97\xE6\xBC\xA2\xE5\xAD\x97",
        "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\xAA\x9B\xA0",
        // Sequences cut short or broken, and bytes that start none
        "\xE6\xBC"
        "A\xE6\xE6\xBC\xA2\x80\xC3",
        "\xF0\x9F\x98\xE6\xBC\xA2\xF0\x9F",
        "\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF8\x88\x80\x80\x80",
        "\xC3\xC3\xC3\xA9\xE2\x83\x9D\xFE\xFF\xE1\x84",
        "a\xCC\x81\xCC\x82\xE2\x80\x8B\xEF\xBB\xBF\xEF\xB8\x8F\xE3\x81\x8B\xE3\x82\x99",
    };
    for (const std::string& Text : Texts) {
        SCOPED_TRACE(DescribeBytes(Text));
        const std::uint64_t Whole = DisplayWidth(Text);
        for (std::size_t First = 0; First <= Text.size(); ++First) {
            for (std::size_t Second = First; Second <= Text.size(); ++Second) {
                ASSERT_EQ(CountInPieces(Text, {First, Second}), Whole)
                    << "pieces end at " << First << " and " << Second;
            }
        }
        TWidthCounter Counter;
        for (const char Byte : Text) {
            CountPieceWidth(Counter, std::string_view(&Byte, 1));
        }
        EXPECT_EQ(FinishWidth(Counter), Whole) << "one byte a piece";
    }
    EXPECT_EQ(FinishWidth(TWidthCounter{}), 0U);
}

// A run kept from one value to the next, over characters of every class in
// an order that leaves every run for another, counts what a fresh one does.
TEST(DisplayWidth, CountsTheSameWithARunKeptFromValueToValue) {
    std::mt19937 Random(11);
    std::uniform_int_distribution<std::uint32_t> Pick(0x80, 0x10FFFF);
    TWidthRun Run;
    for (int Index = 0; Index < 200000; ++Index) {
        std::string Value = EncodeCodePoint(Pick(Random));
        if (Index % 3 == 0) {
            Value += EncodeCodePoint(Pick(Random) % 0x3400);
        }
        ASSERT_EQ(DisplayWidth(Value, Run), DisplayWidth(Value)) << DescribeBytes(Value);
        ASSERT_EQ(MixedDisplayWidth(Value, Run), DisplayWidth(Value)) << DescribeBytes(Value);
    }
}

// The bound of a width is never below it, whatever the bytes, in blocks of
// any length and with bytes after the value that would lower it; for text
// of two-byte characters it is the width.
TEST(DisplayWidth, BoundsAScannedValuesWidthFromAbove) {
    const std::string Pieces[] = {
        "a",    "\xC3\xA9", "\xCC\x81", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80",
        "\x80", "\xC3",     "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80",
        "\xFF", "\xDF"};
    std::mt19937 Random(5);
    for (int Round = 0; Round < 20000; ++Round) {
        std::string Value;
        const int Count = static_cast<int>(Random() % 24);
        for (int Index = 0; Index < Count; ++Index) {
            Value += Pieces[Random() % std::size(Pieces)];
        }
        // Continuation bytes after the value, which a lead at its end must
        // not take.
        const std::string Stored = Value + std::string(ScannedValueReach, '\xBF');
        const std::string_view Scanned = std::string_view(Stored).substr(0, Value.size());
        const std::uint64_t Bound = ScannedWidthBound(Scanned);
        ASSERT_GE(Bound, DisplayWidth(Value)) << DescribeBytes(Value);
        ASSERT_LE(Bound, Value.size()) << DescribeBytes(Value);
    }
    const std::string Moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
    for (const std::string& Text : {Moscow, Moscow + Moscow + Moscow, Moscow + "\xC3"}) {
        const std::string Stored = Text + std::string(ScannedValueReach, '\xBF');
        EXPECT_EQ(ScannedWidthBound(std::string_view(Stored).substr(0, Text.size())),
                  DisplayWidth(Text))
            << DescribeBytes(Text);
    }
}

// Short scanned values of every script, broken or cut short, followed by
// continuation bytes that are not theirs, count what DisplayWidth counts,
// with a run kept from one to the next.
TEST(DisplayWidth, CountsShortScannedValuesOfEveryScript) {
    const std::string Pieces[] = {"a",
                                  " ",
                                  "\xC3\xA9",
                                  "\xCE\xB1",
                                  "\xD0\x9C",
                                  "\xD5\xA1",
                                  "\xE6\xBC\xA2",
                                  "\xEB\x8B\xA4",
                                  "\xEC\x84\x9C",
                                  "\xED\x95\x9C",
                                  "\xE3\x81\x8B",
                                  "\xCC\x81",
                                  "\xD2\x83",
                                  "\xCD\xB0",
                                  "\x80",
                                  "\xC3",
                                  "\xE6\xBC",
                                  "\xF0\x9F\x98\x80"};
    std::mt19937 Random(3);
    TWidthRun Run;
    for (int Round = 0; Round < 50000; ++Round) {
        std::string Value;
        while (Value.size() < 1 + Random() % ScannedValueReach) {
            Value += Pieces[Random() % (Round % 2 == 0 ? 10 : std::size(Pieces))];
        }
        Value.resize(std::min<std::size_t>(Value.size(), ScannedValueReach));
        const std::string Stored = Value + std::string(ScannedValueReach, '\xBF');
        const std::string_view Scanned = std::string_view(Stored).substr(0, Value.size());
        ASSERT_EQ(ScannedValueWidth(Scanned, Run), DisplayWidth(Value)) << DescribeBytes(Value);
    }
}

// A scanned value of up to sixteen bytes is told ASCII or not from the two
// words at its start: a high byte anywhere in it counts, one in the bytes
// after it does not.
TEST(DisplayWidth, CountsAScannedValueByItsOwnBytesOnly) {
    for (std::size_t Size = 0; Size <= ScannedValueReach + 2; ++Size) {
        std::string Bytes(Size + ScannedValueReach, 'a');
        for (std::size_t After = Size; After < Bytes.size(); ++After) {
            Bytes[After] = '\xE6';
        }
        SCOPED_TRACE(testing::Message() << Size << " bytes");
        TWidthRun Run;
        EXPECT_EQ(ScannedValueWidth(std::string_view(Bytes).substr(0, Size), Run), Size);
        for (std::size_t High = 0; High < Size; ++High) {
            std::string Marked = Bytes;
            // A combining mark in place of the byte at High and the next.
            Marked.replace(High, 2, High + 1 < Size ? "\xCC\x81" : "\xC3");
            const std::string_view Value = std::string_view(Marked).substr(0, Size);
            EXPECT_EQ(ScannedValueWidth(Value, Run), DisplayWidth(Value))
                << "high byte at " << High;
            EXPECT_LT(ScannedValueWidth(Value, Run), Size + (High + 1 < Size ? 0 : 1));
        }
    }
}

TEST(DisplayWidth, TellsASpanAsciiByEveryByte) {
    const struct {
        std::size_t Span;
        bool (*IsAsciiSpan)(const char*);
    } Cases[] = {
        {32, [](const char* Bytes) { return IsAsciiSpan32(Bytes); }},
        {64, [](const char* Bytes) { return IsAsciiSpan64(Bytes); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "span " << Case.Span);
        // A byte from 0x80 on at each place of the span, and just after it.
        std::string Bytes(Case.Span + 1, 'a');
        EXPECT_TRUE(Case.IsAsciiSpan(Bytes.data()));
        for (std::size_t High = 0; High <= Case.Span; ++High) {
            for (const char Byte : {'\x80', '\xFF'}) {
                std::string Marked = Bytes;
                Marked[High] = Byte;
                EXPECT_EQ(Case.IsAsciiSpan(Marked.data()), High == Case.Span)
                    << "byte " << DescribeBytes(std::string_view(&Byte, 1)) << " at " << High;
            }
        }
    }
}
} // namespace
} // namespace kolvanta
