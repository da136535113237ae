#include "output/NumberColumns.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;

constexpr TDecimalMarks PointAndComma{true, true};

// Value followed by the padding every value of the scans has, filled with
// Follower, so that a test that reads past the value's end shows.
TColumnState KindFollowedBy(const std::string& Value, char Follower, TDecimalMarks Marks) {
    const std::string Padded = Value + std::string(IntegerPadding, Follower);
    return ValueKind(std::string_view(Padded.data(), Value.size()), Marks);
}

// The kind a column notes for the value alone, through the measures' own
// form of the tests, with or without the look at decimal marks.
template <TKindTests Tests> TColumnState NotedKind(std::string_view Value, TDecimalMarks Marks) {
    TColumnState Column = MakeColumn(3, false);
    NoteValueKind<Tests>(Column, Value, Marks);
    return Column & ColumnFlags;
}

const char* KindName(TColumnState Kind) {
    switch (Kind) {
    case IntegerSeen:
        return "integer";
    case DecimalSeen:
        return "decimal";
    case TextSeen:
        return "text";
    default:
        return "none";
    }
}

TEST(ValueKind, JudgesEachValueWhateverFollowsIt) {
    struct TCase {
        std::string Value;
        TDecimalMarks Marks;
        TColumnState Expected;
    };
    const TCase Cases[] = {
        // Digits of every length the word and the 16-byte test take, and
        // beyond them.
        {"7", NoDecimals, IntegerSeen},
        {"0", NoDecimals, IntegerSeen},
        {"0042", NoDecimals, IntegerSeen},
        {"12345678", NoDecimals, IntegerSeen},
        {"123456789", NoDecimals, IntegerSeen},
        {"1234567890123456", NoDecimals, IntegerSeen},
        {"12345678901234567", NoDecimals, IntegerSeen},
        {"123456789012345678", NoDecimals, IntegerSeen},
        {"12345678901234567x", NoDecimals, TextSeen},
        {"1234567890123456x8", NoDecimals, TextSeen},
        {std::string("12345678901234567\0", 18), NoDecimals, IntegerSeen},
        {"1234567890123456789", NoDecimals, IntegerSeen},
        {"9999999999999999999", NoDecimals, TextSeen},
        {"99999999999999999999", NoDecimals, TextSeen}, // beyond the range
        // Leading zeros past the word, up to the 16 bytes and beyond.
        {"0123456789", NoDecimals, IntegerSeen},
        {"0000000000000042", NoDecimals, IntegerSeen},
        {"00000000000000042", NoDecimals, IntegerSeen},
        {"012345678x", NoDecimals, TextSeen},
        // The bytes on either side of the digits, and high bytes, anywhere
        // in the word.
        {"/", NoDecimals, TextSeen},
        {":", NoDecimals, TextSeen},
        {"1234567/", NoDecimals, TextSeen},
        {"1234567:", NoDecimals, TextSeen},
        {"\xb0"
         "1",
         NoDecimals, TextSeen},
        {"1\x80", NoDecimals, TextSeen},
        {"12\xc6", NoDecimals, TextSeen},
        {"\xff", NoDecimals, TextSeen},
        {"F4BD9E", NoDecimals, TextSeen},
        // The other forms of the integer test.
        {"-30", NoDecimals, IntegerSeen},
        {"+5", NoDecimals, IntegerSeen},
        {"-", NoDecimals, TextSeen},
        {"$FF", NoDecimals, IntegerSeen},
        {"0x1F", NoDecimals, IntegerSeen},
        {"-9223372036854775808", NoDecimals, IntegerSeen},
        {"-1234567890123456", NoDecimals, IntegerSeen},
        {"+12345678901234567", NoDecimals, IntegerSeen},
        {"-123456789012345678", NoDecimals, IntegerSeen},
        {"-12345678901234567.5", PointAndComma, DecimalSeen},
        {"-1234567890123456x", NoDecimals, TextSeen},
        {"-123456789012345", NoDecimals, IntegerSeen}, // a sign and 15 digits: 16 bytes
        {"+0", NoDecimals, IntegerSeen},
        {"-05", NoDecimals, IntegerSeen},
        {"+", NoDecimals, TextSeen},
        {"-12-", NoDecimals, TextSeen},
        {"1-2", NoDecimals, TextSeen},
        {"-12.5", PointAndComma, DecimalSeen},
        {"-1.", PointAndComma, TextSeen},
        {std::string("12\0ab", 5), NoDecimals, IntegerSeen}, // a zero byte ends the test
        // Decimal numbers, with the marks read or not.
        {"1.20", NoDecimals, TextSeen},
        {"1.20", PointAndComma, DecimalSeen},
        {"0.45", PointAndComma, DecimalSeen},
        {"-0,5", PointAndComma, DecimalSeen},
        {"-0,5", TDecimalMarks{true, false}, TextSeen},
        {"1234567890123.45", PointAndComma, DecimalSeen},
        {"12345678901234.567", PointAndComma, DecimalSeen},
        // Digits after the mark up to the 16th byte, or not quite.
        {"1.23456789012345", PointAndComma, DecimalSeen},
        {"1.2345678901234x", PointAndComma, TextSeen},
        {"123456789012345,", PointAndComma, TextSeen},
        {"0123456789.5", PointAndComma, DecimalSeen},
        // A zero in front of a decimal mark, of another byte, or alone.
        {"0,45", PointAndComma, DecimalSeen},
        {"0,45", TDecimalMarks{true, false}, TextSeen},
        {"00.5", PointAndComma, DecimalSeen},
        {"0.", PointAndComma, TextSeen},
        {"0.4.5", PointAndComma, TextSeen},
        {"0x1F", PointAndComma, IntegerSeen},
        {"0x.5", PointAndComma, TextSeen},
        {"0-5", PointAndComma, TextSeen},
        {"1.", PointAndComma, TextSeen},
        {".5", PointAndComma, TextSeen},
        {"1.2.3", PointAndComma, TextSeen},
        {"1.2x", PointAndComma, TextSeen},
        {"2009-07-04", PointAndComma, TextSeen},
    };
    for (const TCase& Case : Cases) {
        for (const char Follower : {'0', '9', '\0', 'x'}) {
            EXPECT_STREQ(KindName(KindFollowedBy(Case.Value, Follower, Case.Marks)),
                         KindName(Case.Expected))
                << DescribeBytes(Case.Value) << " followed by "
                << DescribeBytes(std::string(1, Follower));
            // The measures' forms of the tests, each way the length is
            // cut, and without the look at marks where none are read.
            const std::string Padded = Case.Value + std::string(IntegerPadding, Follower);
            const std::string_view View(Padded.data(), Case.Value.size());
            TColumnState Noted[] = {
                NotedKind<TKindTests{true, TLengthCut::Shift}>(View, Case.Marks),
                NotedKind<TKindTests{true, TLengthCut::Table}>(View, Case.Marks), Case.Expected,
                Case.Expected};
            if (!Case.Marks.Point && !Case.Marks.Comma) {
                Noted[2] = NotedKind<TKindTests{false, TLengthCut::Shift}>(View, Case.Marks);
                Noted[3] = NotedKind<TKindTests{false, TLengthCut::Table}>(View, Case.Marks);
            }
            for (const TColumnState Kind : Noted) {
                EXPECT_STREQ(KindName(Kind), KindName(Case.Expected))
                    << "noted: " << DescribeBytes(Case.Value) << " followed by "
                    << DescribeBytes(std::string(1, Follower));
            }
        }
    }
}

// The kind by the integer test and the decimal test, each whole.
TColumnState WholeValueKind(std::string_view Value, TDecimalMarks Marks) {
    if (IsInteger(Value)) {
        return IntegerSeen;
    }
    return IsDecimalNumber(Value, Marks) ? DecimalSeen : TextSeen;
}

// The quick tests of 16 bytes give what the whole tests give, in the kind
// ValueKind returns and in the one a column notes, for every value of up
// to five bytes made of digits, marks, signs and bytes beside them, under
// each rule's marks.
TEST(ValueKind, AgreesWithTheWholeTests) {
    const std::string Alphabet = std::string("019/:.,-+x\x80", 11) + std::string(1, '\0');
    constexpr TDecimalMarks PointOnly{true, false};
    std::string Value;
    const auto Visit = [&](const auto& Self, std::size_t Length) -> void {
        if (!Value.empty()) {
            for (const TDecimalMarks Marks : {NoDecimals, PointOnly, PointAndComma}) {
                const std::string Padded = Value + std::string(IntegerPadding, '5');
                const std::string_view View(Padded.data(), Value.size());
                const TColumnState Whole = WholeValueKind(View, Marks);
                ASSERT_EQ(ValueKind(View, Marks), Whole) << DescribeBytes(Value);
                // The look at the marks, which a long value always has,
                // changes nothing without them.
                for (const TColumnState Noted :
                     {NotedKind<TKindTests{true, TLengthCut::Shift}>(View, Marks),
                      NotedKind<TKindTests{true, TLengthCut::Table}>(View, Marks)}) {
                    ASSERT_EQ(Noted, Whole) << DescribeBytes(Value);
                }
                if (!Marks.Point && !Marks.Comma) {
                    for (const TColumnState Noted :
                         {NotedKind<TKindTests{false, TLengthCut::Shift}>(View, Marks),
                          NotedKind<TKindTests{false, TLengthCut::Table}>(View, Marks)}) {
                        ASSERT_EQ(Noted, Whole) << DescribeBytes(Value);
                    }
                }
            }
        }
        if (Length == 0) {
            return;
        }
        for (const char Byte : Alphabet) {
            Value.push_back(Byte);
            Self(Self, Length - 1);
            Value.pop_back();
        }
    };
    Visit(Visit, 5);
}
} // namespace
} // namespace kolvanta
