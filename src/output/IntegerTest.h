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

// The bytes an integer can begin with: a blank, a sign, a base prefix or a
// digit.
inline constexpr std::array<bool, 256> CanStartInteger = [] {
    std::array<bool, 256> Table{};
    for (const char Byte : std::string_view(" \t+-$xX&%0123456789")) {
        Table[static_cast<unsigned char>(Byte)] = true;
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
           CanStartInteger[static_cast<unsigned char>(Value.front())] && ReadsAsInteger(Value);
}

// Bytes that may be read after a value that IsPaddedInteger tests.
inline constexpr std::size_t IntegerPadding = 16;

#if defined(__SSE2__)
// A bit for each of the 16 bytes from Bytes on that is a digit, the first
// byte's the lowest: std::countr_one of it counts the digits in front.
inline unsigned DigitMask16(const char* Bytes) {
    const __m128i Loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
    // Signed compares: bytes from 80 on are below '0'.
    const __m128i Digits = _mm_and_si128(_mm_cmpgt_epi8(Loaded, _mm_set1_epi8('0' - 1)),
                                         _mm_cmplt_epi8(Loaded, _mm_set1_epi8('9' + 1)));
    return static_cast<unsigned>(_mm_movemask_epi8(Digits));
}
#endif

// IsInteger for a value that at least IntegerPadding readable bytes follow,
// as every value of the scans. Most values of text columns that start like
// a number are dates, decimals or codes that start with a digit from 1 to 9:
// one test of 16 bytes finds where their digits stop, which decides them
// unless a zero byte stops the digits (then the whole test judges).
inline bool IsPaddedInteger(std::string_view Value) {
#if defined(__SSE2__)
    const auto First = static_cast<unsigned char>(Value.empty() ? 0 : Value.front());
    if (First < '1' || First > '9') {
        // Most text fails on its first byte, before any other test. (A zero
        // byte, which an empty value reads as, starts no integer.)
        if (!CanStartInteger[First]) {
            return false;
        }
    } else if (Value.size() <= 16) {
        // The count of digits in front, at most 16.
        const auto Leading = static_cast<std::size_t>(std::countr_one(DigitMask16(Value.data())));
        if (Leading >= Value.size()) {
            // At most 16 digits without a leading zero: within range.
            return true;
        }
        if (Value[Leading] != 0) {
            return false;
        }
    }
#endif
    return IsInteger(Value);
}
} // namespace kolvanta
