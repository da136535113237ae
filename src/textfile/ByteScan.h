// Searches for bytes eight at a time: the line scan of the text streams and
// the separator search of the field splitter both look at every input byte,
// so they test whole 64-bit words and single bytes only near a hit.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

namespace kolvanta {
inline constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7FULL;

inline std::uint64_t LoadWord(const char* Bytes) {
    std::uint64_t Word;
    std::memcpy(&Word, Bytes, sizeof Word);
    return Word;
}

// The high bit of every byte of Word that equals Byte, and no other bit.
inline std::uint64_t MatchBytes(std::uint64_t Word, char Byte) {
    const std::uint64_t Diff = Word ^ (EveryByte * static_cast<unsigned char>(Byte));
    return ~(((Diff & LowBits) + LowBits) | Diff | LowBits);
}

// True when some byte of Word is below Limit (at most 0x80); it may also
// answer true when none is, so it serves only to skip words quickly.
inline bool MayHoldByteBelow(std::uint64_t Word, unsigned char Limit) {
    return ((Word - EveryByte * Limit) & ~Word & ~LowBits) != 0;
}

// Index of the first byte of Word whose high bit Mask sets, in memory order.
inline unsigned FirstMatch(std::uint64_t Mask) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<unsigned>(std::countr_zero(Mask)) / 8;
    } else {
        return static_cast<unsigned>(std::countl_zero(Mask)) / 8;
    }
}

// Mask without the match that FirstMatch finds.
inline std::uint64_t DropFirstMatch(std::uint64_t Mask) {
    if constexpr (std::endian::native == std::endian::little) {
        return Mask & (Mask - 1);
    } else {
        return Mask & ~(std::uint64_t{1} << (63 - std::countl_zero(Mask)));
    }
}
} // namespace kolvanta
