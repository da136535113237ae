#include "output/IntegerTest.h"

#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;

std::string WithZeroByte(const std::string& Before, const std::string& After) {
    return Before + std::string(1, '\0') + After;
}

TEST(IsInteger, AcceptsExactlyTheWholeNumbers) {
    struct TCase {
        std::string Text;
        bool Expected;
    };
    const TCase Cases[] = {
        // Signs and leading zeros
        {"0", true},
        {"-0", true},
        {"+5", true},
        {"007", true},
        {"0000000000000000000000000000009", true},
        // Dates and decimals stop where their digits do
        {"2007-06-15", false},
        {"6266.63", false},
        // Sixteen digits and seventeen, with digits after the value
        {"9999999999999999", true},
        {"99999999999999999", true},
        // Blanks count only in front of the sign
        {" -7", true},
        {"\t-7", true},
        {"42 ", false},
        {"", false},
        {"   ", false},
        {"\r5", false}, // only space and tab are blanks here
        {"\n5", false},
        // A sign or prefix without digits
        {"-", false},
        {"+", false},
        {"$", false},
        {"x", false},
        {"X", false},
        {"%", false},
        {"&", false},
        {"0x", false},
        {"-$", false},
        // Anything after the digits, or between the pieces
        {"1.5", false},
        {"1e3", false},
        {"1,000", false},
        {"12a", false},
        {"1 2", false},
        {"- 5", false},
        {"+-5", false},
        {"$-10", false},
        // Prefixes
        {"$ff", true},
        {"$FF", true},
        {"x1F", true},
        {"X1f", true},
        {"0x1A", true},
        {"0X1a", true},
        {"-$10", true},
        {"-x1F", true},
        {"00x1A", false},
        {"$0x1", false},
        {"$fg", false},
        {"%101", true},
        {"&17", true},
        {"%102", false},
        {"&18", false},
        {"1A", false}, // hexadecimal digits need a prefix
        // Decimal range: signed 64-bit, not 32-bit
        {"2147483648", true},
        {"4294967296", true},
        {"99999999999", true},
        {"9223372036854775807", true},
        {"+9223372036854775807", true},
        {"-9223372036854775808", true},
        {"9223372036854775808", false},
        {"+9223372036854775808", false},
        {"-9223372036854775809", false},
        {"-0009223372036854775808", true}, // leading zeros do not count
        {"18446744073709551615", false},
        {"18446744073709551616", false}, // 2 to the 64 would wrap to 0
        {"92233720368547758070", false},
        // Other bases: unsigned 64-bit, with or without a sign
        {"$FFFFFFFFFFFFFFFF", true},
        {"-$FFFFFFFFFFFFFFFF", true},
        {"$0000FFFFFFFFFFFFFFFF", true},
        {"&1777777777777777777777", true},
        {"$10000000000000000", false},
        {"$FFFFFFFFFFFFFFFF0", false},
        {"&2000000000000000000000", false},
        {std::string("%").append(64, '1'), true},
        {std::string("%").append(65, '1'), false},
        {std::string("%1").append(64, '0'), false},
        // The length limit counts the whole text
        {std::string(MaxIntegerLength - 1, '0') + "7", true},
        {std::string(MaxIntegerLength - 5, ' ') + "-0012", true},
        {std::string(MaxIntegerLength + 1, '0'), false},
        {std::string(MaxIntegerLength, ' '), false},
        {WithZeroByte("1", std::string(MaxIntegerLength - 2, 'x')), true},
        {WithZeroByte("1", std::string(MaxIntegerLength - 1, 'x')), false},
        // Only the bytes in front of the first zero byte are judged
        {WithZeroByte("12", "34"), true},
        {WithZeroByte("0", ""), true},
        {WithZeroByte("5", "x"), true},
        {WithZeroByte("12", "ab"), true},
        {WithZeroByte("", ""), false},
        {WithZeroByte("-", ""), false},
        {WithZeroByte("$", ""), false},
        {WithZeroByte("0x", "1"), false},
        {WithZeroByte(" ", "5"), false},
        // Bytes of 0x80 and above are never part of a number
        {"\xEF\xBC\x95", false}, // full-width digit five
        {"\xC2\xA0"
         "5",
         false}, // no-break space
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(DescribeBytes(Case.Text) + " (" + std::to_string(Case.Text.size()) +
                     " bytes)");
        EXPECT_EQ(IsInteger(Case.Text), Case.Expected);
        // The quick test of the scans' values, whatever bytes follow.
        for (const char Follower : {'0', '9', '\0', 'x'}) {
            const std::string Padded = Case.Text + std::string(IntegerPadding, Follower);
            const std::string_view Value(Padded.data(), Case.Text.size());
            EXPECT_EQ(IsPaddedInteger(Value), Case.Expected) << "followed by " << Follower;
        }
    }
}
// The quick test's first look tells every first byte as the whole test
// does, whatever follows it.
TEST(IsPaddedInteger, JudgesEveryFirstByteAsTheWholeTest) {
    for (int Byte = 0; Byte < 256; ++Byte) {
        for (const std::string Rest : {"", "7", "12", "0x1F", "5-1", " 3"}) {
            const std::string Text = std::string(1, static_cast<char>(Byte)) + Rest;
            const std::string Padded = Text + std::string(IntegerPadding, '5');
            SCOPED_TRACE(DescribeBytes(Text));
            EXPECT_EQ(IsPaddedInteger(std::string_view(Padded.data(), Text.size())),
                      IsInteger(Text));
        }
    }
}

#if defined(__SSE2__)
// Every byte in every place, among digits and among other bytes.
TEST(DigitMask16, MarksExactlyTheDigitBytes) {
    for (const char Filler : {'5', 'a'}) {
        const unsigned FillerBits = Filler == '5' ? 0xFFFFu : 0u;
        for (int Byte = 0; Byte < 256; ++Byte) {
            const bool Digit = Byte >= '0' && Byte <= '9';
            for (unsigned At = 0; At < 16; ++At) {
                char Bytes[16];
                std::fill(std::begin(Bytes), std::end(Bytes), Filler);
                Bytes[At] = static_cast<char>(Byte);
                const unsigned Expected = Digit ? FillerBits | 1u << At : FillerBits & ~(1u << At);
                EXPECT_EQ(DigitMask16(Bytes), Expected)
                    << "byte " << Byte << " at " << At << " among " << Filler;
            }
        }
    }
}
#endif
} // namespace
} // namespace kolvanta
