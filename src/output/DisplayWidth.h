// How many terminal columns a value takes: the sum over its characters of 2
// for a wide one (East Asian Width W or F), 0 for a combining mark (General
// Category Mn or Me) and for U+200B, U+2060, U+FE00..U+FE0F and U+FEFF, and 1
// for every other one. The classes come from the Unicode Character Database
// (DisplayWidthTable.h, generated); code points that it leaves reserved
// within a wide range (3400..4DBF, 20000..2FFFD, 30000..3FFFD and the like)
// count 2, as EastAsianWidth.txt lists them, and a combining mark counts 0
// even where that file calls it wide (U+302A..U+302D, U+3099, U+309A,
// U+16FE4). A byte that is not part of a well-formed UTF-8 character (a
// stray continuation byte, a truncated sequence, an overlong form, an
// encoded surrogate, anything above U+10FFFF) counts 1 on its own.
#pragma once
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The display width of Value. A run of ASCII bytes counts its length, eight
// bytes tested at a time; only the other characters are decoded and looked
// up. Reads nothing outside Value, keeps no state, never allocates.
std::uint64_t DisplayWidth(std::string_view Value);
} // namespace kolvanta
