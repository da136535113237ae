// Helpers the unit tests share: those of TestFiles.h (scratch directories,
// whole files read and written as bytes), printable forms of bytes for
// failure traces and the blank characters the cases are built from.
// Portable C++ only, for every system's tests.
#pragma once
#include "TestFiles.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvanta::testing_support {
// Appends the two hexadecimal digits of one byte.
inline void AppendHexByte(std::string& Text, char Byte) {
    static const char Hex[] = "0123456789ABCDEF";
    const auto Code = static_cast<unsigned char>(Byte);
    Text += Hex[Code >> 4];
    Text += Hex[Code & 0xF];
}

// Every byte in hexadecimal, separated by blanks.
inline std::string ToHex(std::string_view Bytes) {
    std::string Text;
    for (const char Byte : Bytes) {
        if (!Text.empty()) {
            Text += ' ';
        }
        AppendHexByte(Text, Byte);
    }
    return Text;
}

// Shows control and non-ASCII bytes of a case as escapes in a failure trace.
inline std::string DescribeBytes(std::string_view Text) {
    std::string Description = "\"";
    for (const char Byte : Text) {
        const auto Code = static_cast<unsigned char>(Byte);
        if (Code >= 0x20 && Code < 0x7F) {
            Description += Byte;
        } else {
            Description += "\\x";
            AppendHexByte(Description, Byte);
        }
    }
    return Description + "\"";
}

// Characters that the blank trimming removes or, the narrow one, keeps.
inline const std::string Nbsp = "\xC2\xA0";
inline const std::string Ellipsis = "\xE2\x80\xA6";
inline const std::string ByteOrderMark = "\xEF\xBB\xBF";
inline const std::string NarrowNbsp = "\xE2\x80\xAF";

} // namespace kolvanta::testing_support
