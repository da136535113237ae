#include "run/Settings.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
TEST(ParseThreadSetting, TakesOnlyDigitsFromOneToTheCap) {
    const std::string Cap = std::to_string(MaxThreadSetting);
    const std::string AboveCap = std::to_string(MaxThreadSetting + 1);
    struct TCase {
        std::string_view Text;
        unsigned Count;
    };
    const TCase Cases[] = {
        {"1", 1},
        {"8", 8},
        {"08", 8}, // a leading zero is still the same count
        {Cap, MaxThreadSetting},
        {AboveCap, 0},
        {"1024", 0},
        // Read as unsigned by strtoul, "-1" once meant the largest number.
        {"-1", 0},
        {"-3", 0},
        {"+4", 0},
        {"0", 0},
        {"00", 0},
        {"", 0},
        {"abc", 0},
        {"8x", 0},
        {" 8", 0},
        {"8 ", 0},
        {"8\n", 0},
        {"0x8", 0},
        {"4.0", 0},
        // Digits enough to overflow any integer type.
        {"99999999999999999999999", 0},
        {"00000000000000000000004", 4},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Text));
        EXPECT_EQ(ParseThreadSetting(Case.Text), Case.Count);
    }
}

TEST(ParseProgressSetting, KnowsZeroAndOneOnly) {
    struct TCase {
        std::string_view Text;
        TProgressSetting Setting;
    };
    const TCase Cases[] = {
        {"0", TProgressSetting::Off},      {"1", TProgressSetting::On},
        {"", TProgressSetting::Invalid},   {"00", TProgressSetting::Invalid},
        {" 0", TProgressSetting::Invalid}, {"off", TProgressSetting::Invalid},
        {"no", TProgressSetting::Invalid}, {"2", TProgressSetting::Invalid},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Text));
        EXPECT_EQ(ParseProgressSetting(Case.Text), Case.Setting);
    }
}
} // namespace
} // namespace kolvanta
