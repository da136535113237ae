// The widths of the characters of the Basic Multilingual Plane, where
// nearly all text lies, in a table made at compile time from the ranges of
// DisplayWidthTable.h, and the loop that counts a run of its characters of
// one, two or three bytes with it: the display width's common way, which
// needs no run of code points (output/DisplayWidth.h). Only the display
// width's source includes it.
#pragma once
#include "output/DisplayWidthTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kolvanta {
// The width of every code point of the Basic Multilingual Plane, two bits
// each (0, 1 or 2), 32 to a word: where nearly all text lies, a character
// is looked up with one load, whatever the script of the one before.
inline constexpr std::uint32_t PlaneSize = 0x10000;
using TPlaneWidths = std::array<std::uint64_t, PlaneSize / 32>;

// Sets the widths of the code points of Ranges below PlaneSize to Width.
template <std::size_t Count>
constexpr void SetPlaneWidths(TPlaneWidths& Widths, const TCodePointRange (&Ranges)[Count],
                              std::uint64_t Width) {
    for (const TCodePointRange& Range : Ranges) {
        const std::uint32_t Last = Range.Last < PlaneSize ? Range.Last : PlaneSize - 1;
        for (std::uint32_t First = Range.First; First <= Last && First < PlaneSize;) {
            // The code points of the range in First's word.
            const std::uint32_t WordLast = First | 31;
            const std::uint32_t End = Last < WordLast ? Last : WordLast;
            for (std::uint32_t CodePoint = First; CodePoint <= End; ++CodePoint) {
                const unsigned Shift = (CodePoint & 31) * 2;
                std::uint64_t& Word = Widths[CodePoint / 32];
                Word = (Word & ~(std::uint64_t{3} << Shift)) | Width << Shift;
            }
            First = End + 1;
        }
    }
}

constexpr TPlaneWidths MakePlaneWidths() {
    TPlaneWidths Widths{};
    for (std::uint64_t& Word : Widths) {
        Word = 0x5555555555555555ULL;
    }
    SetPlaneWidths(Widths, WideRanges, 2);
    SetPlaneWidths(Widths, ZeroWidthRanges, 0);
    return Widths;
}

inline constexpr TPlaneWidths PlaneWidths = MakePlaneWidths();

constexpr unsigned PlaneWidth(std::uint32_t CodePoint) {
    return static_cast<unsigned>(PlaneWidths[CodePoint / 32] >> (CodePoint & 31) * 2) & 3;
}

// The widths of the code points below U+0800, the characters of two bytes,
// a byte each: one load for the most common ones beyond ASCII.
inline constexpr std::uint32_t TwoByteEnd = 0x800;
constexpr std::array<std::uint8_t, TwoByteEnd> MakeTwoByteWidths() {
    std::array<std::uint8_t, TwoByteEnd> Widths{};
    for (std::uint32_t CodePoint = 0; CodePoint < TwoByteEnd; ++CodePoint) {
        Widths[CodePoint] = static_cast<std::uint8_t>(PlaneWidth(CodePoint));
    }
    return Widths;
}
inline constexpr std::array<std::uint8_t, TwoByteEnd> TwoByteWidths = MakeTwoByteWidths();

// A well-formed character of two or three bytes at Bytes, with Available
// bytes left: its code point and length; false for anything else.
inline bool DecodePlaneCharacter(const unsigned char* Bytes, std::size_t Available,
                                 std::uint32_t& CodePoint, std::size_t& Length) {
    const unsigned Lead = Bytes[0];
    if (Lead >= 0xC2 && Lead < 0xE0) {
        if (Available < 2 || (Bytes[1] & 0xC0) != 0x80) {
            return false;
        }
        CodePoint = (Lead & 0x1F) << 6 | (Bytes[1] & 0x3F);
        Length = 2;
        return true;
    }
    if (Lead < 0xE0 || Lead >= 0xF0 || Available < 3 || (Bytes[1] & 0xC0) != 0x80 ||
        (Bytes[2] & 0xC0) != 0x80) {
        return false;
    }
    CodePoint = (Lead & 0x0F) << 12 | (Bytes[1] & 0x3F) << 6 | (Bytes[2] & 0x3F);
    Length = 3;
    // Not overlong, and no surrogate.
    return CodePoint >= 0x800 && (CodePoint < 0xD800 || CodePoint > 0xDFFF);
}

// Adds the widths of the well-formed characters of one, two and three bytes
// from Scan on, one after another, to Width; returns where they stop, at
// Stop or at a byte that begins none of them. Text beyond ASCII is mostly
// such a run, ASCII inside it coming in short pieces, and this loop takes
// it without looking a run up.
inline const char* CountPlaneCharacters(const char* Scan, const char* Stop, std::uint64_t& Total) {
    std::uint64_t Width = Total;
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Scan);
    const auto* const End = reinterpret_cast<const unsigned char*>(Stop);
    while (Bytes != End) {
        const unsigned Lead = Bytes[0];
        if (Lead < 0x80) {
            Width += 1;
            Bytes += 1;
            continue;
        }
        const std::ptrdiff_t Available = End - Bytes;
        if (Lead - 0xC2 < 0x1E) {
            if (Available < 2 || (Bytes[1] & 0xC0) != 0x80) {
                break;
            }
            Width += TwoByteWidths[(Lead & 0x1F) << 6 | (Bytes[1] & 0x3F)];
            Bytes += 2;
            continue;
        }
        if (Lead - 0xE0 >= 0x10 || Available < 3 || (Bytes[1] & 0xC0) != 0x80 ||
            (Bytes[2] & 0xC0) != 0x80) {
            break;
        }
        const std::uint32_t CodePoint =
            (Lead & 0x0F) << 12 | (Bytes[1] & 0x3F) << 6 | (Bytes[2] & 0x3F);
        // Neither overlong nor a surrogate.
        if (CodePoint < 0x800 || CodePoint - 0xD800 < 0x800) {
            break;
        }
        Width += PlaneWidth(CodePoint);
        Bytes += 3;
    }
    Total = Width;
    return reinterpret_cast<const char*>(Bytes);
}
} // namespace kolvanta
