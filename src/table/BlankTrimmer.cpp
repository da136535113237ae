#include "table/BlankTrimmer.h"

namespace kolvanta {
namespace {
// Every blank of two or three bytes is a well-formed, shortest UTF-8 form
// (IsLatinBlankTail, IsThreeByteBlank), so matching these exact byte
// patterns decides blankness on its own: a broken, overlong or out-of-range
// sequence never matches and so stops the trimming, as does any other
// character.

unsigned char ByteAt(std::string_view Text, std::size_t Pos) {
    return static_cast<unsigned char>(Text[Pos]);
}

// Byte length of the blank character that starts at Begin, 0 when the
// character there is not blank.
std::size_t MeasureBlankAt(std::string_view Text, std::size_t Begin) {
    const std::size_t Left = Text.size() - Begin;
    const unsigned char First = ByteAt(Text, Begin);
    if (First < 0x80) {
        return IsAsciiBlank(First) ? 1 : 0;
    }
    if (Left >= 2 && First == 0xC2 && IsLatinBlankTail(ByteAt(Text, Begin + 1))) {
        return 2;
    }
    if (Left >= 3 && IsThreeByteBlank(First, ByteAt(Text, Begin + 1), ByteAt(Text, Begin + 2))) {
        return 3;
    }
    return 0;
}

// Byte length of the blank character that ends right before End, looking no
// further back than Begin; 0 when that last character is not blank. Its lead
// byte is the only byte of the pattern below 0x80 or above 0xBF, so a tail of
// continuation bytes without it (a stray 80 A6) matches nothing.
std::size_t MeasureBlankBefore(std::string_view Text, std::size_t Begin, std::size_t End) {
    const std::size_t Left = End - Begin;
    const unsigned char Last = ByteAt(Text, End - 1);
    if (Last < 0x80) {
        return IsAsciiBlank(Last) ? 1 : 0;
    }
    if (Left >= 2 && ByteAt(Text, End - 2) == 0xC2 && IsLatinBlankTail(Last)) {
        return 2;
    }
    if (Left >= 3 && IsThreeByteBlank(ByteAt(Text, End - 3), ByteAt(Text, End - 2), Last)) {
        return 3;
    }
    return 0;
}

// Position of the first character that is not blank, Text.size() when
// there is none.
std::size_t SkipLeadingBlanks(std::string_view Text) {
    std::size_t Begin = 0;
    while (Begin < Text.size()) {
        const std::size_t Length = MeasureBlankAt(Text, Begin);
        if (Length == 0) {
            break;
        }
        Begin += Length;
    }
    return Begin;
}

// End of the last character that is not blank, looking no further back than
// Begin, where the caller has found a character that is not blank.
std::size_t SkipTrailingBlanks(std::string_view Text, std::size_t Begin) {
    std::size_t End = Text.size();
    while (End > Begin) {
        const std::size_t Length = MeasureBlankBefore(Text, Begin, End);
        if (Length == 0) {
            break;
        }
        End -= Length;
    }
    return End;
}
} // namespace

std::size_t BlankLengthAt(std::string_view Text) {
    return Text.empty() ? 0 : MeasureBlankAt(Text, 0);
}

std::string_view TrimBlanks(std::string_view Text) {
    const std::size_t Begin = SkipLeadingBlanks(Text);
    if (Begin == Text.size()) {
        return {};
    }
    return Text.substr(Begin, SkipTrailingBlanks(Text, Begin) - Begin);
}

std::size_t BlankLengthBefore(std::string_view Text) {
    return Text.empty() ? 0 : MeasureBlankBefore(Text, 0, Text.size());
}

TSeparatorInBlanks FindSeparatorInBlanks(char Separator) {
    // Every blank of two or three bytes, from the same tests that trimming
    // uses, so that the two never disagree.
    std::array<std::array<unsigned char, 3>, 64> Blanks{};
    std::size_t Count = 0;
    for (unsigned Byte = 0; Byte < 256; ++Byte) {
        const auto Tail = static_cast<unsigned char>(Byte);
        if (IsLatinBlankTail(Tail)) {
            Blanks[Count++] = {0xC2, Tail, 0};
        }
        if (IsThreeByteBlank(0xE2, 0x80, Tail)) {
            Blanks[Count++] = {0xE2, 0x80, Tail};
        }
        if (IsThreeByteBlank(0xEF, 0xBB, Tail)) {
            Blanks[Count++] = {0xEF, 0xBB, Tail};
        }
    }
    const auto Byte = static_cast<unsigned char>(Separator);
    TSeparatorInBlanks Found;
    for (std::size_t Index = 0; Index < Count; ++Index) {
        const std::array<unsigned char, 3>& Blank = Blanks[Index];
        const std::size_t Length = Blank[2] == 0 ? 2 : 3;
        for (std::size_t At = 0; At < Length; ++At) {
            if (Blank[At] != Byte) {
                continue;
            }
            Found.Inside = true;
            if (At == 0) {
                Found.Leads = true;
            } else {
                Found.Follows[Blank[At - 1]] = true;
            }
        }
    }
    return Found;
}
} // namespace kolvanta
