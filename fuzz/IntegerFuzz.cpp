// The integer test against a second, deliberately plain reading of the same
// rule: the grammar by string tests on prefixes and character sets, the
// range by comparing digit strings once leading zeros are gone, with no
// arithmetic at all. The two must agree on every input.
#include "FuzzSupport.h"
#include "output/IntegerTest.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {
struct TBase {
    std::string_view Digits;
    // The largest value allowed, in lower-case digits without leading zeros.
    std::string_view Largest;
    std::string_view LargestNegative;
};

constexpr std::string_view SixtyFourOnes =
    "1111111111111111111111111111111111111111111111111111111111111111";

constexpr TBase Decimal = {"0123456789", "9223372036854775807", "9223372036854775808"};
constexpr TBase Hexadecimal = {"0123456789abcdefABCDEF", "ffffffffffffffff", "ffffffffffffffff"};
constexpr TBase Octal = {"01234567", "1777777777777777777777", "1777777777777777777777"};
constexpr TBase Binary = {"01", SixtyFourOnes, SixtyFourOnes};

// Takes the base prefix off Text; the longer prefix "0x" is tried first.
TBase TakeBase(std::string_view& Text) {
    for (const std::string_view Prefix : {"0x", "0X", "$", "x", "X"}) {
        if (Text.starts_with(Prefix)) {
            Text.remove_prefix(Prefix.size());
            return Hexadecimal;
        }
    }
    if (Text.starts_with("&")) {
        Text.remove_prefix(1);
        return Octal;
    }
    if (Text.starts_with("%")) {
        Text.remove_prefix(1);
        return Binary;
    }
    return Decimal;
}

std::string LowerCase(std::string_view Text) {
    std::string Lower(Text);
    for (char& Byte : Lower) {
        if (Byte >= 'A' && Byte <= 'Z') {
            Byte = static_cast<char>(Byte - 'A' + 'a');
        }
    }
    return Lower;
}

// Digit strings of the same base compare as numbers once they have no
// leading zeros: the shorter is smaller, and equal lengths compare by text.
bool IsAtMost(std::string_view Digits, std::string_view Largest) {
    const std::size_t FirstNonZero = Digits.find_first_not_of('0');
    const std::string Significant =
        FirstNonZero == std::string_view::npos ? "" : LowerCase(Digits.substr(FirstNonZero));
    if (Significant.size() != Largest.size()) {
        return Significant.size() < Largest.size();
    }
    return Significant <= Largest;
}

bool IsIntegerPlainly(std::string_view Text) {
    if (Text.size() > 255) {
        return false;
    }
    Text = Text.substr(0, Text.find('\0'));
    Text.remove_prefix(std::min(Text.find_first_not_of(" \t"), Text.size()));
    const bool IsNegative = Text.starts_with("-");
    if (Text.starts_with("-") || Text.starts_with("+")) {
        Text.remove_prefix(1);
    }
    const TBase Base = TakeBase(Text);
    if (Text.empty() || Text.find_first_not_of(Base.Digits) != std::string_view::npos) {
        return false;
    }
    return IsAtMost(Text, IsNegative ? Base.LargestNegative : Base.Largest);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text = kolvanta::fuzz::ViewBytes(Data, Size);
    const bool Answer = kolvanta::IsInteger(Text);
    if (Answer != IsIntegerPlainly(Text)) {
        std::fprintf(stderr, "IsInteger answers %s for %zu bytes\n", Answer ? "yes" : "no", Size);
    }
    kolvanta::fuzz::CheckProperty(Answer == IsIntegerPlainly(Text),
                                  "the integer test agrees with the plain reading");
    // The quick test of the scans' values, followed by digits that it must
    // not take for the value's.
    std::string Padded(Text);
    Padded.append(kolvanta::IntegerPadding, '7');
    kolvanta::fuzz::CheckProperty(
        kolvanta::IsPaddedInteger(std::string_view(Padded.data(), Text.size())) == Answer,
        "the quick integer test agrees with the whole test");
    return 0;
}
