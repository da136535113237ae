#include "output/NumberColumns.h"

#include <algorithm>
#include <cstdint>

namespace kolvanta {
#if defined(__SSE2__)
const char SixteenZeros[16] = {'0', '0', '0', '0', '0', '0', '0', '0',
                               '0', '0', '0', '0', '0', '0', '0', '0'};
const char SixteenAboveNine[16] = {118, 118, 118, 118, 118, 118, 118, 118,
                                   118, 118, 118, 118, 118, 118, 118, 118};
const std::uint32_t LengthBits[17] = {0x0,   0x1,    0x3,    0x7,    0xf,   0x1f,
                                      0x3f,  0x7f,   0xff,   0x1ff,  0x3ff, 0x7ff,
                                      0xfff, 0x1fff, 0x3fff, 0x7fff, 0xffff};
#endif

TDecimalMarks DecimalMarksFor(TNumberRule Rule, char Separator) {
    if (Rule != TNumberRule::Decimal) {
        return NoDecimals;
    }
    return TDecimalMarks{true, Separator != ','};
}

bool IsDecimalNumber(std::string_view Value, TDecimalMarks Marks) {
    if (Value.size() > MaxIntegerLength) {
        return false;
    }
    std::size_t At = 0;
    if (At < Value.size() && (Value[At] == '+' || Value[At] == '-')) {
        ++At;
    }
    const auto Digits = [&] {
        const std::size_t From = At;
        while (At < Value.size() && Value[At] >= '0' && Value[At] <= '9') {
            ++At;
        }
        return At > From;
    };
    if (!Digits() || At == Value.size()) {
        return false;
    }
    const char Mark = Value[At];
    if (!((Mark == '.' && Marks.Point) || (Mark == ',' && Marks.Comma))) {
        return false;
    }
    ++At;
    return Digits() && At == Value.size();
}

namespace {
// Up to 18 digits, which are within range whatever they are.
constexpr std::size_t AlwaysInRange = 18;

// Whether the 17 to AlwaysInRange bytes of Digits are all digits, in two
// tests of 16 bytes; IntegerPadding readable bytes follow them.
bool AreLongDigits(std::string_view Digits) {
#if defined(__SSE2__)
    const std::uint32_t Others = NotDigitMask16(Digits.data()) | NotDigitMask16(Digits.data() + 16)
                                                                     << 16;
    return (Others & ((std::uint32_t{1} << Digits.size()) - 1)) == 0;
#else
    return std::all_of(Digits.begin(), Digits.end(),
                       [](char Byte) { return Byte >= '0' && Byte <= '9'; });
#endif
}
} // namespace

TColumnState OtherValueKind(std::string_view Value, TDecimalMarks Marks) {
    const std::size_t Signs = !Value.empty() && (Value[0] == '-' || Value[0] == '+') ? 1 : 0;
    if (Value.size() - Signs > 16 && Value.size() - Signs <= AlwaysInRange &&
        AreLongDigits(Value.substr(Signs))) {
        // Long digit runs, such as those of 64-bit amounts, without the
        // whole test's scan.
        return IntegerSeen;
    }
    if (Value.size() >= 2 && Value.size() <= 17 && (Value[0] == '-' || Value[0] == '+') &&
        Value[1] >= '1' && Value[1] <= '9') {
        // A sign and at most 16 bytes, the first a digit from 1 to 9: the
        // tests judge them as they judge the bytes after the sign, within
        // range either way.
        return ValueKind(Value.substr(1), Marks);
    }
    if (IsPaddedInteger(Value)) {
        return IntegerSeen;
    }
    return IsDecimalNumber(Value, Marks) ? DecimalSeen : TextSeen;
}

void NoteOtherValueKind(TColumnState& Column, std::string_view Value, TDecimalMarks Marks) {
    Column |= OtherValueKind(Value, Marks);
}

void DecideNumericColumns(TColumnList& Columns, TNumberRule Rule) {
    if (Rule == TNumberRule::Any) {
        return;
    }
    for (TColumnState& Column : Columns) {
        const bool Numeric =
            (Column & (IntegerSeen | DecimalSeen)) != 0 && (Column & TextSeen) == 0;
        Column = MakeColumn(ColumnWidth(Column), Numeric);
    }
}
} // namespace kolvanta
