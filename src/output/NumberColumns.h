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
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// a column of such values is text but for long digit runs and signed
// numbers, which it judges by the same test after the sign.
TColumnState OtherValueKind(std::string_view Value, TDecimalMarks Marks);

#if defined(__SSE2__)
// The constants of NotDigitMask16, sixteen times each: '0', taken from
// each byte, and 118, added to the difference with the sum's top at 255;
// defined apart so that the compiler reads them in memory instead of
// building them for every value.
extern const char SixteenZeros[16];
extern const char SixteenAboveNine[16];

// A bit for each of the 16 bytes from Bytes on that is no digit, the first
// byte's the lowest: a byte less '0' is a digit when it is below 10, and
// adding 118 without passing 255 sets its top bit otherwise.
inline unsigned NotDigitMask16(const char* Bytes) {
    const __m128i Loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Bytes));
    const __m128i Less =
        _mm_sub_epi8(Loaded, _mm_loadu_si128(reinterpret_cast<const __m128i*>(SixteenZeros)));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_adds_epu8(Less, _mm_loadu_si128(reinterpret_cast<const __m128i*>(SixteenAboveNine)))));
}
#endif

// How the bits of the bytes after a value are cut off a test's mask: by a
// shift of the value's length, one instruction where the processor shifts
// by any register (BMI2), where the integers' test instead compares the
// length with the digits that open the mask (NoteValueKind); or by a mask
// from a table, which takes no count register from the scans' loop where
// it shifts by CL only.
enum class TLengthCut { Shift, Table };

// How the measures test the values' kinds, each way compiled apart:
// whether decimal numbers are read (the marks not NoDecimals), and how the
// length is cut.
struct TKindTests {
    bool Decimals = false;
    TLengthCut Cut = TLengthCut::Shift;
};

#if defined(__SSE2__)
// The masks of the first 0 to 16 bits.
extern const std::uint32_t LengthBits[17];

// The bytes of a value of 1 to 16 bytes that are no digit, a bit each, the
// first byte's the lowest. IntegerPadding readable bytes must follow it.
template <TLengthCut Cut = TLengthCut::Shift> inline unsigned NotDigitsOf(std::string_view Value) {
    if constexpr (Cut == TLengthCut::Table) {
        return NotDigitMask16(Value.data()) & LengthBits[Value.size()];
    } else {
        return NotDigitMask16(Value.data()) & ((1U << Value.size()) - 1);
    }
}

// Whether a value of 1 to 16 bytes whose only byte that is no digit is its
// first (Others, as NotDigitsOf has them, is 1) is a sign and digits: an
// integer, up to 15 digits being within range.
inline bool IsShortSignedInteger(std::string_view Value, unsigned Others) {
    return Others == 1 && Value.size() > 1 && (Value.front() == '-' || Value.front() == '+');
}

// The kind of a value of 1 to 16 bytes with some byte that is no digit
// (Others, as NotDigitsOf has them), where decimal numbers are read with
// Marks, as far as its bytes tell it without the whole tests; else 0, as
// for every value that starts with no digit. A value that starts with a
// digit is no integer when its digits stop at a point or a comma, or when
// it starts with a digit from 1 to 9 (no base prefix can follow one) and
// they stop at any byte but a zero byte; it is then a decimal number when
// that byte is its only one that is no digit, a decimal mark before its
// last byte, and text otherwise.
inline TColumnState ShortOtherKind(std::string_view Value, unsigned Others, TDecimalMarks Marks) {
    if ((Others & 1) != 0) {
        return 0;
    }
    const char Mark = Value[static_cast<std::size_t>(std::countr_zero(Others))];
    const bool Point = Mark == '.';
    const bool Comma = Mark == ',';
    if (!Point && !Comma && (Value.front() == '0' || Mark == 0)) {
        return 0;
    }
    const bool Decimal = ((Point && Marks.Point) || (Comma && Marks.Comma)) &&
                         (Others & (Others - 1)) == 0 && Others < 1U << (Value.size() - 1);
    return Decimal ? DecimalSeen : TextSeen;
}
#else
// Whether a value of 1 to 8 bytes is all digits, judged in a word: a byte
// is a digit when neither adding 46 nor taking 30 (hex) sets its top bit.
// A carry or borrow leaves only a byte above one that is no digit, so the
// lowest such byte is always found. The bytes after the value are shifted
// out; IntegerPadding readable bytes must follow it.
inline bool AllDigitsInWord(std::string_view Value) {
    std::uint64_t Word;
    std::memcpy(&Word, Value.data(), sizeof Word);
    const std::uint64_t Tops = (Word + 0x4646464646464646) | (Word - 0x3030303030303030);
    const unsigned Beyond = (0 - static_cast<unsigned>(Value.size()) * 8) & 63;
    return ((Tops & 0x8080808080808080) << Beyond) == 0;
}
#endif

// The kind of a non-empty value: IntegerSeen, DecimalSeen or TextSeen.
// IntegerPadding readable bytes must follow it, as they do every value of
// the scans (IsPaddedInteger).
// Most numbers of a table are judged without a call, by one test of 16
// bytes where the value fits in them: the bytes that are no digit, which
// decide an integer when there are none (up to 16 digits are within range
// whatever they start with), and where decimal numbers are read, most
// other numbers (ShortOtherKind). Without SSE2, up to 8 digits are judged
// in one word. The rest are judged by the whole tests (OtherValueKind).
inline TColumnState ValueKind(std::string_view Value, TDecimalMarks Marks) {
#if defined(__SSE2__)
    if (Value.size() <= 16) {
        const unsigned Others = NotDigitsOf(Value);
        if (Others == 0 || IsShortSignedInteger(Value, Others)) {
            return IntegerSeen;
        }
        if (Marks.Point || Marks.Comma) {
            if (const TColumnState Kind = ShortOtherKind(Value, Others, Marks); Kind != 0) {
                return Kind;
            }
        }
    }
#else
    if (std::endian::native == std::endian::little && Value.size() <= 8 && AllDigitsInWord(Value)) {
        return IntegerSeen;
    }
#endif
    return OtherValueKind(Value, Marks);
}

#if defined(__SSE2__)
// How many of the 16 bytes from Value's byte At on are digits before one
// that is no digit: 16 when all are. IntegerPadding readable bytes must
// follow the value, and At be within it.
inline std::size_t DigitsFrom(std::string_view Value, std::size_t At) {
    return static_cast<unsigned>(std::countr_zero(NotDigitMask16(Value.data() + At) | 0x10000U));
}
#endif

// Notes the kind of a value that the quick tests leave to the whole tests:
// out of line, so that the loops of the scans keep nothing for it.
void NoteOtherValueKind(TColumnState& Column, std::string_view Value, TDecimalMarks Marks);

// Notes the value's kind in the column as ValueKind judges it, unless the
// column has met text already; an empty value changes nothing. Where
// Tests.Decimals, decimal numbers are read (Marks is not NoDecimals);
// without them no value is looked at for a decimal mark.
template <TKindTests Tests>
inline void NoteValueKind(TColumnState& Column, std::string_view Value, TDecimalMarks Marks) {
    constexpr bool Decimals = Tests.Decimals;
    if ((Column & TextSeen) != 0 || Value.empty()) {
        return;
    }
#if defined(__SSE2__)
    if constexpr (Tests.Cut == TLengthCut::Shift) {
        // The digits that open the 16 bytes (the mask's trailing zeros, a
        // bit above it set), 16 when all of them are: at least the value's
        // length for a value of 1 to 16 digits alone, so that one compare
        // takes the place of the length's check and the cut. Told likely,
        // the integers' path keeps the loop's state off the stack.
        if (DigitsFrom(Value, 0) >= Value.size()) [[likely]] {
            Column |= IntegerSeen;
            return;
        }
        if constexpr (!Decimals) {
            // A sign and 1 to 15 digits, by the same test of the bytes
            // after the sign: a mask kept from the test above went to the
            // stack. Where decimal numbers are read, the mask is kept for
            // their tests below, found again there by the compiler.
            if (Value.size() > 1 && Value.size() <= 16 &&
                (Value.front() == '-' || Value.front() == '+') &&
                DigitsFrom(Value, 1) >= Value.size() - 1) {
                Column |= IntegerSeen;
                return;
            }
            NoteOtherValueKind(Column, Value, NoDecimals);
            return;
        }
    }
    if (Value.size() <= 16) {
        const unsigned Others = NotDigitsOf<Tests.Cut>(Value);
        if (Others == 0) {
            Column |= IntegerSeen;
            return;
        }
        if (IsShortSignedInteger(Value, Others)) {
            Column |= IntegerSeen;
            return;
        }
        if constexpr (Decimals) {
            if (const TColumnState Kind = ShortOtherKind(Value, Others, Marks); Kind != 0) {
                Column |= Kind;
                return;
            }
        }
    }
#else
    if (std::endian::native == std::endian::little && Value.size() <= 8 && AllDigitsInWord(Value)) {
        Column |= IntegerSeen;
        return;
    }
#endif
    NoteOtherValueKind(Column, Value, Decimals ? Marks : NoDecimals);
}

// Turns the kinds met into the numeric flag, in place: under Every and
// Decimal a column is numeric when it met an integer or a decimal number
// and no text (Decimal numbers are met only under Decimal); under Any the
// flag is what the measures set.
void DecideNumericColumns(TColumnList& Columns, TNumberRule Rule);
} // namespace kolvanta
