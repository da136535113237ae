// Decides whether one field value reads as a whole number. One value that
// passes makes its whole column numeric and so aligned to the right.
#pragma once
#include <string_view>

namespace kolvanta {
// Longest text that can still be an integer, counted over the whole text.
inline constexpr std::size_t MaxIntegerLength = 255;

// Looks at bytes only, keeps no state, never allocates.
bool IsInteger(std::string_view Value);
} // namespace kolvanta
