#include "output/IntegerTest.h"

#include <array>
#include <cstring>

namespace kolvanta {
#if defined(__SSE2__)
// 0x46 = 0x80 - 10 - '0': '9' becomes 0x7F, the largest signed byte.
const char SixteenDigitShifts[16] = {0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46,
                                     0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46, 0x46};
const char SixteenShiftedBelowDigits[16] = {0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x75,
                                            0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x75, 0x75};
#endif

namespace {
// What DigitValue gives a byte that is no digit: at least every base, so
// that one comparison with the base rejects it.
constexpr unsigned char NotADigit = 16;

// The value of a digit byte in any base up to 16; NotADigit for any other
// byte.
constexpr std::array<unsigned char, 256> DigitValue = [] {
    std::array<unsigned char, 256> Table{};
    Table.fill(NotADigit);
    for (int Digit = 0; Digit < 10; ++Digit) {
        Table['0' + Digit] = static_cast<unsigned char>(Digit);
    }
    for (int Digit = 0; Digit < 6; ++Digit) {
        Table['A' + Digit] = Table['a' + Digit] = static_cast<unsigned char>(10 + Digit);
    }
    return Table;
}();

// The largest decimal magnitudes: 2^63 - 1, and 2^63 after a minus sign.
constexpr std::string_view MaxPositive = "9223372036854775807";
constexpr std::string_view MaxNegative = "9223372036854775808";

// Whether digits of the base, without leading zeros, stay within the
// unsigned 64-bit range: 16 hexadecimal digits, 22 octal digits of which
// the first is at most 1, 64 binary digits.
bool FitsUnsigned(const unsigned char* Digits, std::size_t Count, unsigned Base) {
    switch (Base) {
    case 16:
        return Count <= 16;
    case 8:
        return Count < 22 || (Count == 22 && Digits[0] <= '1');
    default:
        return Count <= 64;
    }
}

bool FitsSigned(const unsigned char* Digits, std::size_t Count, bool IsNegative) {
    const std::string_view Limit = IsNegative ? MaxNegative : MaxPositive;
    if (Count != Limit.size()) {
        return Count < Limit.size();
    }
    return std::memcmp(Digits, Limit.data(), Count) <= 0;
}
} // namespace

// One scan from the left. A zero byte ends the judged part just as the end
// of the text does: it is no digit, so the digits stop in front of it, and
// nothing after it is looked at.
bool ReadsAsInteger(std::string_view Value) {
    const auto* Scan = reinterpret_cast<const unsigned char*>(Value.data());
    const unsigned char* const Stop = Scan + Value.size();
    while (Scan != Stop && (*Scan == ' ' || *Scan == '\t')) {
        ++Scan;
    }
    bool IsNegative = false;
    if (Scan != Stop && (*Scan == '+' || *Scan == '-')) {
        IsNegative = *Scan == '-';
        ++Scan;
    }
    unsigned Base = 10;
    if (Scan != Stop) {
        if (*Scan == '$' || *Scan == 'x' || *Scan == 'X') {
            Base = 16;
            ++Scan;
        } else if (*Scan == '&') {
            Base = 8;
            ++Scan;
        } else if (*Scan == '%') {
            Base = 2;
            ++Scan;
        } else if (*Scan == '0' && Stop - Scan >= 2 && (Scan[1] == 'x' || Scan[1] == 'X')) {
            // "0x" in this place is always the prefix, never a zero digit.
            Base = 16;
            Scan += 2;
        }
    }
    const unsigned char* const Digits = Scan;
    while (Scan != Stop && DigitValue[*Scan] < Base) {
        ++Scan;
    }
    if (Scan == Digits || (Scan != Stop && *Scan != 0)) {
        return false;
    }
    // Leading zeros never count towards the range.
    const unsigned char* Significant = Digits;
    while (Significant != Scan && *Significant == '0') {
        ++Significant;
    }
    const auto Count = static_cast<std::size_t>(Scan - Significant);
    return Base == 10 ? FitsSigned(Significant, Count, IsNegative)
                      : FitsUnsigned(Significant, Count, Base);
}
} // namespace kolvanta
