// Decides whether one field value reads as a whole number. One value that
// passes makes its whole column numeric and so aligned to the right.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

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
} // namespace kolvanta
