#include "output/IntegerTest.h"

#include <array>
#include <cstdint>
#include <limits>

namespace kolvanta {
namespace {
// Marks a byte that is no digit of any base.
constexpr unsigned NoDigit = 0xFF;

// A zero byte ends the judged part of a value just as the end of the value
// does, so both read as 0 here and the scan needs no separate search for it.
unsigned char ReadByte(std::string_view Value, std::size_t Pos) {
    return Pos < Value.size() ? static_cast<unsigned char>(Value[Pos]) : 0;
}

unsigned ReadDigit(unsigned char Byte) {
    if (Byte >= '0' && Byte <= '9') {
        return Byte - '0';
    }
    if (Byte >= 'A' && Byte <= 'F') {
        return Byte - 'A' + 10;
    }
    if (Byte >= 'a' && Byte <= 'f') {
        return Byte - 'a' + 10;
    }
    return NoDigit;
}

// The bytes an integer can begin with: a blank, a sign, a base prefix or a
// digit. Most text fails on its first byte and needs no further look.
constexpr std::array<bool, 256> CanStartInteger = [] {
    std::array<bool, 256> Table{};
    for (const char Byte : std::string_view(" \t+-$xX&%0123456789")) {
        Table[static_cast<unsigned char>(Byte)] = true;
    }
    return Table;
}();

// Reads the base prefix at Pos, if any, and moves Pos behind it. A "0"
// followed by "x" or "X" here is always the prefix, never a zero digit.
unsigned ReadBase(std::string_view Value, std::size_t& Pos) {
    const unsigned char Byte = ReadByte(Value, Pos);
    switch (Byte) {
    case '$':
    case 'x':
    case 'X':
        ++Pos;
        return 16;
    case '&':
        ++Pos;
        return 8;
    case '%':
        ++Pos;
        return 2;
    case '0': {
        const unsigned char Next = ReadByte(Value, Pos + 1);
        if (Next == 'x' || Next == 'X') {
            Pos += 2;
            return 16;
        }
        return 10;
    }
    default:
        return 10;
    }
}

// How far the digits of one base may go: V * Base + Digit stays within the
// limit exactly when V is below MaxBefore, or equal to it with Digit at most
// MaxLastDigit. Worked out at compile time, so the scan never divides.
struct TRange {
    std::uint64_t MaxBefore;
    unsigned MaxLastDigit;
};

constexpr TRange MakeRange(unsigned Base, std::uint64_t Limit) {
    return {Limit / Base, static_cast<unsigned>(Limit % Base)};
}

// Decimal values cover the signed 64-bit range, so a "-" allows one more;
// the other bases cover the unsigned range whatever the sign.
TRange FindRange(unsigned Base, bool IsNegative) {
    constexpr std::uint64_t SignedMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::uint64_t UnsignedMax = std::numeric_limits<std::uint64_t>::max();
    constexpr TRange HexRange = MakeRange(16, UnsignedMax);
    constexpr TRange OctalRange = MakeRange(8, UnsignedMax);
    constexpr TRange BinaryRange = MakeRange(2, UnsignedMax);
    constexpr TRange PositiveRange = MakeRange(10, SignedMax);
    constexpr TRange NegativeRange = MakeRange(10, SignedMax + 1);
    switch (Base) {
    case 16:
        return HexRange;
    case 8:
        return OctalRange;
    case 2:
        return BinaryRange;
    default:
        return IsNegative ? NegativeRange : PositiveRange;
    }
}
} // namespace

bool IsInteger(std::string_view Value) {
    if (Value.empty() || Value.size() > MaxIntegerLength ||
        !CanStartInteger[static_cast<unsigned char>(Value.front())]) {
        return false;
    }
    std::size_t Pos = 0;
    while (ReadByte(Value, Pos) == ' ' || ReadByte(Value, Pos) == '\t') {
        ++Pos;
    }
    bool IsNegative = false;
    if (ReadByte(Value, Pos) == '+' || ReadByte(Value, Pos) == '-') {
        IsNegative = ReadByte(Value, Pos) == '-';
        ++Pos;
    }
    const unsigned Base = ReadBase(Value, Pos);

    const TRange Range = FindRange(Base, IsNegative);
    std::uint64_t Number = 0;
    const std::size_t DigitsStart = Pos;
    for (;; ++Pos) {
        const unsigned Digit = ReadDigit(ReadByte(Value, Pos));
        if (Digit >= Base) {
            break;
        }
        if (Number > Range.MaxBefore || (Number == Range.MaxBefore && Digit > Range.MaxLastDigit)) {
            return false;
        }
        Number = Number * Base + Digit;
    }
    return Pos > DigitsStart && ReadByte(Value, Pos) == 0;
}
} // namespace kolvanta
