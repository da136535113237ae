// The program's fixed set of blank characters and their removal from both
// ends of a piece of UTF-8 text: ASCII controls and space, delete, the C1
// controls, the no-break space, figure space, the two direction marks, the
// horizontal ellipsis and the byte-order mark. Nothing inside the text ever
// changes. Also the ASCII blanks a byte or a word at a time, for the scans,
// and how a separator byte meets the blanks of two or three bytes.
#pragma once
#include "bytes/ByteScan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The ASCII blanks: the controls and the space (00 to LastLowBlank) and
// delete. Visible ASCII is every other byte below 80.
inline constexpr unsigned char LastLowBlank = 0x20;
inline constexpr unsigned char DeleteByte = 0x7F;
inline constexpr bool IsAsciiBlank(unsigned char Byte) {
    return Byte <= LastLowBlank || Byte == DeleteByte;
}
inline constexpr bool IsVisibleAscii(unsigned char Byte) {
    return Byte < 0x80 && !IsAsciiBlank(Byte);
}

// The same rule eight bytes at a time, for the scans that pass over words:
// whether all eight bytes of Word are ASCII blanks from 00 to LastLowBlank
// (a delete is left to the test of one byte), and whether all eight are
// visible ASCII. A byte below 80 plus 7F - LastLowBlank sets its high bit
// exactly when it is above LastLowBlank.
inline bool AreLowAsciiBlanks(std::uint64_t Word) {
    return (Word & HighBits) == 0 && ((Word + EveryByte * (0x7F - LastLowBlank)) & HighBits) == 0;
}
inline bool AreVisibleAscii(std::uint64_t Word) {
    return (Word & HighBits) == 0 &&
           ((Word + EveryByte * (0x7F - LastLowBlank)) & HighBits) == HighBits &&
           MatchBytes(Word, static_cast<char>(DeleteByte)) == 0;
}

// The blanks of two and three bytes, as exact byte patterns: each is a
// well-formed, shortest UTF-8 form. Second bytes after C2: the C1 controls
// U+0080 to U+009F and the no-break space U+00A0.
inline constexpr bool IsLatinBlankTail(unsigned char Byte) {
    return Byte >= 0x80 && Byte <= 0xA0;
}
// Third bytes after E2 80: figure space U+2007, the direction marks U+200E
// and U+200F, and the horizontal ellipsis U+2026.
inline constexpr bool IsPunctuationBlankTail(unsigned char Byte) {
    return Byte == 0x87 || Byte == 0x8E || Byte == 0x8F || Byte == 0xA6;
}
inline constexpr bool IsThreeByteBlank(unsigned char First, unsigned char Second,
                                       unsigned char Third) {
    return (First == 0xE2 && Second == 0x80 && IsPunctuationBlankTail(Third)) ||
           (First == 0xEF && Second == 0xBB && Third == 0xBF); // byte-order mark
}

// Whether some blank character begins with Byte, and whether some blank
// ends with it: a piece whose first byte begins none and whose last byte
// ends none loses nothing to trimming, whatever lies between.
inline constexpr bool CanBeginBlank(unsigned char Byte) {
    return IsAsciiBlank(Byte) || Byte == 0xC2 || Byte == 0xE2 || Byte == 0xEF;
}
inline constexpr bool CanEndBlank(unsigned char Byte) {
    return IsAsciiBlank(Byte) || IsLatinBlankTail(Byte) || IsPunctuationBlankTail(Byte) ||
           Byte == 0xBF;
}

// Returns the kept middle of Text as a view into it. Only the ends are
// examined; a byte that is not part of a well-formed sequence stops trimming.
std::string_view TrimBlanks(std::string_view Text);

// Byte length of the blank character at the start of Text, 0 when the
// character there is not blank (or Text is empty). Trimming is this test
// repeated; scanners that see a text in pieces call it directly.
std::size_t BlankLengthAt(std::string_view Text);

// Byte length of the blank character that ends Text, 0 when the last
// character is not blank (or Text is empty): trimming from the end is this
// test repeated.
std::size_t BlankLengthBefore(std::string_view Text);

// How a separator byte meets the blank characters of two or three bytes.
// When it is one of their bytes, a line must be trimmed as characters before
// it is cut, or the separator would cut such a blank in two.
struct TSeparatorInBlanks {
    // The separator is one of the bytes of some blank of two or three bytes.
    bool Inside = false;
    // It is the first byte of one.
    bool Leads = false;
    // Bytes that stand right before it inside one.
    std::array<bool, 256> Follows{};
};
TSeparatorInBlanks FindSeparatorInBlanks(char Separator);
} // namespace kolvanta
