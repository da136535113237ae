// Decoding one UTF-8 character, the one rule of what is well-formed for
// every unit that looks at characters: the display widths and the shown
// values of the settings' warnings.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kolvanta {
inline constexpr std::uint32_t LastCodePoint = 0x10FFFF;

// One UTF-8 character: its code point and its length in bytes, 0 when the
// bytes do not form one.
struct TCharacter {
    std::uint32_t CodePoint;
    std::size_t Length;
};

// The character that starts at Bytes, a byte from 0x80 on, with Available
// bytes left in the value. Well-formed means: a lead byte, as many
// continuation bytes as it announces, and a code point that needs that
// length, is no surrogate and is at most U+10FFFF.
inline TCharacter DecodeCharacter(const unsigned char* Bytes, std::size_t Available) {
    constexpr TCharacter NotACharacter{0, 0};
    const unsigned Lead = Bytes[0];
    std::size_t Length = 4;
    std::uint32_t CodePoint = Lead & 0x07;
    std::uint32_t Least = 0x10000;
    if (Lead < 0xC0 || Lead >= 0xF8) {
        return NotACharacter;
    }
    if (Lead < 0xE0) {
        Length = 2;
        CodePoint = Lead & 0x1F;
        Least = 0x80;
    } else if (Lead < 0xF0) {
        Length = 3;
        CodePoint = Lead & 0x0F;
        Least = 0x800;
    }
    if (Available < Length) {
        return NotACharacter;
    }
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Bytes[Index] & 0xC0) != 0x80) {
            return NotACharacter;
        }
        CodePoint = CodePoint << 6 | (Bytes[Index] & 0x3F);
    }
    if (CodePoint < Least || CodePoint > LastCodePoint ||
        (CodePoint >= 0xD800 && CodePoint <= 0xDFFF)) {
        return NotACharacter;
    }
    return {CodePoint, Length};
}
} // namespace kolvanta
