// Removes the program's fixed set of blank characters from both ends of a
// piece of UTF-8 text: ASCII controls and space, delete, the C1 controls, the
// no-break space, figure space, the two direction marks, the horizontal
// ellipsis and the byte-order mark. Nothing inside the text ever changes.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

namespace kolvanta {
// Returns the kept middle of Text as a view into it. Only the ends are
// examined; a byte that is not part of a well-formed sequence stops trimming.
std::string_view TrimBlanks(std::string_view Text);

// Byte length of the blank character at the start of Text, 0 when the
// character there is not blank (or Text is empty). Trimming is this test
// repeated; scanners that see a text in pieces call it directly.
std::size_t BlankLengthAt(std::string_view Text);

// Byte length of the blank character that ends Text, 0 when the last
// character is not blank (or Text is empty): trimming from the end is this
// test repeated.
std::size_t BlankLengthBefore(std::string_view Text);

// How a separator byte meets the blank characters of two or three bytes.
// When it is one of their bytes, a line must be trimmed as characters before
// it is cut, or the separator would cut such a blank in two.
struct TSeparatorInBlanks {
    // The separator is one of the bytes of some blank of two or three bytes.
    bool Inside = false;
    // It is the first byte of one.
    bool Leads = false;
    // Bytes that stand right before it inside one.
    std::array<bool, 256> Follows{};
};
TSeparatorInBlanks FindSeparatorInBlanks(char Separator);
} // namespace kolvanta
