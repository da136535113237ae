// Removes the program's fixed set of blank characters from both ends of a
// piece of UTF-8 text: ASCII controls and space, delete, the C1 controls, the
// no-break space, figure space, the two direction marks, the horizontal
// ellipsis and the byte-order mark. Nothing inside the text ever changes.
#pragma once
#include <string_view>

namespace kolvanta {
// Returns the kept middle of Text as a view into it. Only the ends are
// examined; a byte that is not part of a well-formed sequence stops trimming.
std::string_view TrimBlanks(std::string_view Text);

// Trims like TrimBlanks, except that trimming from the start also stops in
// front of the byte Stop, so that a blank separator opening a line keeps the
// empty first value it announces.
std::string_view TrimBlanksUntil(std::string_view Text, char Stop);

// Byte length of the blank character at the start of Text, 0 when the
// character there is not blank (or Text is empty). Trimming is this test
// repeated; scanners that see a text in pieces call it directly.
std::size_t BlankLengthAt(std::string_view Text);

// True when Byte is one of the bytes of a blank character of two or three
// bytes. A separator that is such a byte may cut a blank in two, so a line
// must then be trimmed whole before it is cut; any other separator, ASCII
// or not, never meets a blank it could split.
bool IsByteOfLongBlank(char Byte);
} // namespace kolvanta
