// Decides whether one field value reads as a whole number. One value that
// passes makes its whole column numeric and so aligned to the right.
#pragma once
#include <array>
#include <bit>
#include <cstddef>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvanta {
// Longest text that can still be an integer, counted over the whole text.
inline constexpr std::size_t MaxIntegerLength = 255;

// What the first byte of a value tells of it, in one look at a table: it
// starts no integer (most text), it is a digit from 1 to 9 (for which
// IsPaddedInteger's 16-byte test follows), or it may start one otherwise:
// a blank, a sign, a base prefix or a zero. In this order: below
// OtherIntegerStart no start, above it a digit.
enum TIntegerStart : unsigned char { NoIntegerStart, OtherIntegerStart, NonZeroDigitStart };
inline constexpr std::array<TIntegerStart, 256> IntegerStartOf = [] {
    std::array<TIntegerStart, 256> Table{};
    for (const char Byte : std::string_view(" \t+-$xX&%0")) {
        Table[static_cast<unsigned char>(Byte)] = OtherIntegerStart;
    }
    for (const char Byte : std::string_view("123456789")) {
        Table[static_cast<unsigned char>(Byte)] = NonZeroDigitStart;
    }
    return Table;
}();

// The whole test of IsInteger, for a value of 1 to MaxIntegerLength bytes
// whose first byte can start an integer.
bool ReadsAsInteger(std::string_view Value);

// Looks at bytes only, keeps no state, never allocates. Most text fails on
// its first byte, which is looked at here without a call.
inline bool IsInteger(std::string_view Value) {
    return !Value.empty() && Value.size() <= MaxIntegerLength &&
           IntegerStartOf[static_cast<unsigned char>(Value.front())] != NoIntegerStart &&
           ReadsAsInteger(Value);
}

// Bytes that may be read after a value that IsPaddedInteger tests.
inline constexpr std::size_t IntegerPadding = 16;

#if defined(__SSE2__)
// What DigitMask16 adds to every byte, and the signed bound above which a
// byte so moved was a digit, sixteen times each, defined apart so that the
// compiler adds and compares with them in memory instead of building them
// for every value.
extern const char SixteenDigitShifts[16];
extern const char SixteenShiftedBelowDigits[16];

// A bit for each of the 16 bytes from Bytes on that is a digit, the first
// byte's the lowest: std::countr_one of it counts the digits in front.
inline unsigned DigitMask16(const char* Bytes) {
    // The add moves '0' to '9' to the ten largest signed bytes, 0x76 to
    // 0x7F, and every other byte below them (those from 0x3A on wrap to
    // the negative ones or past zero): one signed compare tells a digit.
    const __m128i Shifted =
        _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(SixteenDigitShifts)));
    const __m128i Digits = _mm_cmpgt_epi8(
        Shifted, _mm_loadu_si128(reinterpret_cast<const __m128i*>(SixteenShiftedBelowDigits)));
    return static_cast<unsigned>(_mm_movemask_epi8(Digits));
}
#endif

// IsInteger for a value that at least IntegerPadding readable bytes follow,
// as every value of the scans. Most text fails on its first byte. Most
// values of text columns that start like a number are dates, decimals or
// codes that start with a digit from 1 to 9: one test of 16 bytes finds
// where their digits stop, which decides them unless a zero byte stops the
// digits (then the whole test judges).
inline bool IsPaddedInteger(std::string_view Value) {
#if defined(__SSE2__)
    // A zero byte, which an empty value reads as, starts no integer.
    const TIntegerStart Start =
        IntegerStartOf[static_cast<unsigned char>(Value.empty() ? 0 : Value.front())];
    if (Start < OtherIntegerStart) {
        return false;
    }
    if (Start > OtherIntegerStart && Value.size() <= 16) {
        // The count of digits in front, at most 16: the mask has no bit
        // above its 16 bytes', so its complement is never zero (and the
        // builtin needs no test of zero, where std::countr_zero cost one
        // more instruction a value).
        const auto Leading = static_cast<std::size_t>(__builtin_ctz(~DigitMask16(Value.data())));
        if (Leading >= Value.size()) {
            // At most 16 digits without a leading zero: within range.
            return true;
        }
        if (Value[Leading] != 0) [[likely]] {
            return false;
        }
    }
    // The first byte can start an integer: the rest of IsInteger.
    return Value.size() <= MaxIntegerLength && ReadsAsInteger(Value);
#else
    return IsInteger(Value);
#endif
}
} // namespace kolvanta
