// Which columns are numeric when the user asks for more than one integer:
// under KOLVANTA_NUMBERS=every a column is right-aligned only when every
// non-empty value of it is an integer, under decimal when every one is an
// integer or a decimal number such as 1.20. The measuring pass notes, per
// column, which kinds of value it has met (TValueKind bits in the column's
// state, beside its width); between the passes the notes become the numeric
// flag the cell layout reads (DecideNumericColumns). Each value is looked at
// once, and a column stops being looked at once it has met text.
#pragma once
#include "output/ColumnLayout.h"
#include "output/IntegerTest.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kolvanta {
// Any: one integer makes a column numeric. Every: every non-empty value
// must be an integer. Decimal: every one an integer or a decimal number.
enum class TNumberRule { Any, Every, Decimal };

// The kinds of value a column has met, in the column state's flag bits:
// an integer (the same bit that makes a column numeric under Any), a
// decimal number that is no integer, and anything else (text).
inline constexpr TColumnState IntegerSeen = NumericColumn;
inline constexpr TColumnState DecimalSeen = 2;
inline constexpr TColumnState TextSeen = 4;
static_assert((IntegerSeen | DecimalSeen | TextSeen) == ColumnFlags);

// How a decimal number is read: whether a comma is a decimal mark as well
// as the point (it is not where the comma separates values). NoDecimals
// reads none: every value that is no integer is text.
struct TDecimalMarks {
    bool Point = false;
    bool Comma = false;
};
inline constexpr TDecimalMarks NoDecimals{};

// The marks the rule reads with the separator given.
TDecimalMarks DecimalMarksFor(TNumberRule Rule, char Separator);

// An optional sign, one or more digits, one decimal mark, one or more
// digits, and nothing else, in at most MaxIntegerLength bytes: "1.20",
// "-0,5". No blank, exponent or group separator.
bool IsDecimalNumber(std::string_view Value, TDecimalMarks Marks);

// ValueKind for the values that its test of 16 bytes leaves: apart, since
// a column of such values is text but for signed numbers, which it judges
// by the same test after the sign.
TColumnState OtherValueKind(std::string_view Value, TDecimalMarks Marks);

// The kind of a non-empty value: IntegerSeen, DecimalSeen or TextSeen.
// IntegerPadding readable bytes must follow it, as they do every value of
// the scans (IsPaddedInteger).
// Most numbers of a table are judged here without a call, by one test of
// 16 bytes where the value fits in them: where its digits stop, which
// decides an integer, and for a value that starts with a digit from 1 to 9
// a second test from the byte after a decimal mark there: whether only
// digits follow it. Without SSE2, up to 8 digits are judged in one word.
inline TColumnState ValueKind(std::string_view Value, TDecimalMarks Marks) {
#if defined(__SSE2__)
    if (Value.size() <= 16) {
        // Up to 16 digits are within range whatever they start with.
        const auto Leading = static_cast<std::size_t>(std::countr_one(DigitMask16(Value.data())));
        if (Leading >= Value.size()) {
            return IntegerSeen;
        }
        const auto First = static_cast<unsigned char>(Value.front());
        const char Mark = Value[Leading];
        if (First >= '1' && First <= '9' && Mark != 0) {
            // Digits up to the value's end after the mark, and one at least:
            // a test of the 16 bytes from there, which the padding after
            // the value holds, instead of keeping the first mask.
            const std::size_t After = Value.size() - Leading - 1;
            const bool Decimal =
                ((Mark == '.' && Marks.Point) || (Mark == ',' && Marks.Comma)) && After > 0 &&
                static_cast<std::size_t>(
                    std::countr_one(DigitMask16(Value.data() + Leading + 1))) >= After;
            return Decimal ? DecimalSeen : TextSeen;
        }
    }
#else
    if (std::endian::native == std::endian::little && Value.size() <= 8) {
        // Up to 8 digits, judged in a word: a byte is a digit when neither
        // adding 46 nor taking 30 (hex) sets its top bit. A carry or borrow
        // leaves only a byte above one that is no digit, so the lowest such
        // byte is always found. The bytes after the value are shifted out.
        std::uint64_t Word;
        std::memcpy(&Word, Value.data(), sizeof Word);
        const std::uint64_t Tops = (Word + 0x4646464646464646) | (Word - 0x3030303030303030);
        const unsigned Beyond = (0 - static_cast<unsigned>(Value.size()) * 8) & 63;
        if (((Tops & 0x8080808080808080) << Beyond) == 0) {
            return IntegerSeen;
        }
    }
#endif
    return OtherValueKind(Value, Marks);
}

// Widens the column to a value of Width and notes its kind, unless the
// column has met text already; an empty value changes nothing.
inline void NoteValueKind(TColumnState& Column, std::string_view Value, TDecimalMarks Marks) {
    if ((Column & TextSeen) == 0 && !Value.empty()) {
        Column |= ValueKind(Value, Marks);
    }
}

// Turns the kinds met into the numeric flag, in place: under Every and
// Decimal a column is numeric when it met an integer or a decimal number
// and no text (Decimal numbers are met only under Decimal); under Any the
// flag is what the measures set.
void DecideNumericColumns(TColumnList& Columns, TNumberRule Rule);
} // namespace kolvanta
