// How many terminal columns a value takes: the sum over its characters of 2
// for a wide one (East Asian Width W or F), 0 for a combining mark (General
// Category Mn or Me) and for U+200B, U+2060, U+FE00..U+FE0F and U+FEFF, and 1
// for every other one. The classes come from the Unicode Character Database
// (DisplayWidthTable.h, generated); code points that it leaves reserved
// within a wide range (3400..4DBF, 20000..2FFFD, 30000..3FFFD and the like)
// count 2, as EastAsianWidth.txt lists them, and a combining mark counts 0
// even where that file calls it wide (U+302A..U+302D, U+3099, U+309A,
// U+16FE4). A byte that is not part of a well-formed UTF-8 character (a
// stray continuation byte, a truncated sequence, an overlong form, an
// encoded surrogate, anything above U+10FFFF) counts 1 on its own.
//
// A value read in pieces that may end inside a character (the value of a
// piece longer than the scan's window) is counted with a TWidthCounter:
// the bytes of a character that a piece cuts off wait for the next piece,
// so that the sum is the width of the whole value.
#pragma once
#include "bytes/ByteScan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The display width of Value. A run of ASCII bytes counts its length, eight
// bytes tested at a time; only the other characters are decoded and looked
// up. Reads nothing outside Value, keeps no state, never allocates. It is
// never more than Value's length: no character takes more columns than
// bytes.
std::uint64_t DisplayWidth(std::string_view Value);

// The bytes after a value that ScannedWidthBound and ScannedValueWidth
// may read.
inline constexpr std::size_t ScannedValueReach = 16;

// The most ScannedValueWidth(Value) can be, found faster: its length, less
// one for every character of two bytes (a lead byte from C2 to DF and a
// continuation byte), which never takes more than one column; any other
// byte counts one, and no character takes more columns than bytes. Value
// is read in blocks of sixteen bytes, the last one reaching into the bytes
// after it (ScannedValueReach). A measure that has a column as wide as
// this leaves the value's width uncounted.
inline std::uint64_t ScannedWidthBound(std::string_view Value) {
    std::uint64_t Bound = Value.size();
#if defined(__SSE2__)
    const __m128i Places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    // Signed compares: C2 to DF are -62 to -33.
    const __m128i BelowLead = _mm_set1_epi8(-63);
    const __m128i AboveLead = _mm_set1_epi8(-32);
    const __m128i Top = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i Continuation = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i One = _mm_set1_epi8(1);
    for (std::size_t At = 0; At < Value.size(); At += ScannedValueReach) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Value.data() + At));
        const __m128i Leads =
            _mm_and_si128(_mm_cmpgt_epi8(Bytes, BelowLead), _mm_cmplt_epi8(Bytes, AboveLead));
        const std::size_t Left = Value.size() - At;
        const __m128i Inside = _mm_cmplt_epi8(
            Places,
            _mm_set1_epi8(static_cast<char>(Left < ScannedValueReach ? Left : ScannedValueReach)));
        // A continuation byte right after a lead byte of the same block.
        const __m128i Pairs =
            _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(Bytes, Top), Continuation),
                                        _mm_slli_si128(Leads, 1)),
                          Inside);
        const __m128i Sums = _mm_sad_epu8(_mm_and_si128(Pairs, One), _mm_setzero_si128());
        Bound -= static_cast<std::uint64_t>(_mm_cvtsi128_si32(Sums)) +
                 static_cast<std::uint64_t>(_mm_extract_epi16(Sums, 4));
    }
#endif
    return Bound;
}

// Code points from First to Last that all count Width: text in one script
// stays in a few such runs, so a character is looked up only when it
// leaves the run of the one before. The first run, below the combining
// marks at U+0300, holds ASCII, Latin-1 and the Latin extensions.
struct TWidthRun {
    std::uint32_t First = 0;
    std::uint32_t Last = 0x2FF;
    unsigned Width = 1;
};

// DisplayWidth, the characters looked up from Run on, which is left at the
// last one's: a caller that keeps Run from value to value, as a column
// keeps to a script, looks a run up once.
std::uint64_t DisplayWidth(std::string_view Value, TWidthRun& Run);

// DisplayWidth with Run of a value known to hold a byte from 0x80 on.
std::uint64_t MixedDisplayWidth(std::string_view Value, TWidthRun& Run);

// Whether all bytes of Value are ASCII, that is, whether its width is its
// length. Nothing outside Value is read.
bool IsAscii(std::string_view Value);

// IsAscii for a value that ScannedValueReach readable bytes follow, as
// every value of the scan is: told by loads of sixteen bytes, the last one
// reaching into the bytes after it, one load for a short value, with no
// call.
[[gnu::always_inline]] inline bool IsScannedAscii(std::string_view Value) {
    const std::size_t Size = Value.size();
#if defined(__SSE2__)
    const auto HighBitsOf = [](const char* Block) {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Block))));
    };
    if (Size <= ScannedValueReach) [[likely]] {
        return (HighBitsOf(Value.data()) & ((1U << Size) - 1)) == 0;
    }
    const char* Block = Value.data();
    std::size_t Left = Size;
    unsigned High = 0;
    while (Left > ScannedValueReach) {
        High |= HighBitsOf(Block);
        Block += ScannedValueReach;
        Left -= ScannedValueReach;
    }
    return (High | (HighBitsOf(Block) & ((1U << Left) - 1))) == 0;
#else
    if (Size > ScannedValueReach) {
        return IsAscii(Value);
    }
    const std::size_t LowKept = Size < 8 ? Size : 8;
    const std::size_t HighKept = Size - LowKept;
    const std::uint64_t LowMask = LowKept == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * LowKept);
    const std::uint64_t HighMask = HighKept == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * HighKept);
    const std::uint64_t Bytes =
        (LoadWord(Value.data()) & LowMask) | (LoadWord(Value.data() + 8) & HighMask);
    return (Bytes & HighBits) == 0;
#endif
}

// Whether the 32 bytes at Bytes are all ASCII: two loads of sixteen, no
// call.
[[gnu::always_inline]] inline bool IsAsciiSpan32(const char* Bytes) {
#if defined(__SSE2__)
    const __m128i Low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
    const __m128i High = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes + 16));
    return _mm_movemask_epi8(_mm_or_si128(Low, High)) == 0;
#else
    std::uint64_t Words[4];
    std::memcpy(Words, Bytes, sizeof Words);
    return ((Words[0] | Words[1] | Words[2] | Words[3]) & 0x8080808080808080) == 0;
#endif
}

// Whether the 64 bytes at Bytes are all ASCII: four loads of sixteen, no
// call.
[[gnu::always_inline]] inline bool IsAsciiSpan64(const char* Bytes) {
#if defined(__SSE2__)
    const auto Load = [](const char* At) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At));
    };
    const __m128i Either = _mm_or_si128(_mm_or_si128(Load(Bytes), Load(Bytes + 16)),
                                        _mm_or_si128(Load(Bytes + 32), Load(Bytes + 48)));
    return _mm_movemask_epi8(Either) == 0;
#else
    std::uint64_t Words[8];
    std::memcpy(Words, Bytes, sizeof Words);
    std::uint64_t Either = 0;
    for (const std::uint64_t Word : Words) {
        Either |= Word;
    }
    return (Either & 0x8080808080808080) == 0;
#endif
}

// DisplayWidth with Run of a value that ScannedValueReach readable bytes
// follow: only a value with a byte from 0x80 on is decoded, out of line.
[[gnu::always_inline]] inline std::uint64_t ScannedValueWidth(std::string_view Value,
                                                              TWidthRun& Run) {
    return IsScannedAscii(Value) ? Value.size() : MixedDisplayWidth(Value, Run);
}

// The width of a value so far, counted piece by piece.
struct TWidthCounter {
    std::uint64_t Width = 0;
    // The start of a character that the last piece cut off, at most three
    // bytes, which the next piece may finish.
    char Held[3] = {};
    std::size_t HeldSize = 0;
    TWidthRun Run;
};

// Counts the next piece of the value.
void CountPieceWidth(TWidthCounter& Counter, std::string_view Piece);

// The width of the whole value, once all its pieces are counted: the bytes
// still held count as DisplayWidth counts a sequence cut short.
std::uint64_t FinishWidth(const TWidthCounter& Counter);
} // namespace kolvanta
