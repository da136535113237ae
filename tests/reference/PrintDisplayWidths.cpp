// Prints the display width of every code point from 0 to U+10FFFF, each
// encoded in UTF-8 on its own, for the full-range comparison
// (display_width_reference.py): a first line with the Unicode version of the
// table, then one line of 0x110000 digits, one a code point. Surrogates are
// encoded as UTF-8 would encode them, three bytes that are no character.
#include "output/DisplayWidth.h"
#include "output/DisplayWidthTable.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace {
constexpr std::uint32_t CodePointCount = 0x110000;

// The bytes of CodePoint in UTF-8, written to Bytes; their count.
std::size_t EncodeCodePoint(std::uint32_t CodePoint, char* Bytes) {
    const auto Byte = [](std::uint32_t Bits) { return static_cast<char>(Bits); };
    if (CodePoint < 0x80) {
        Bytes[0] = Byte(CodePoint);
        return 1;
    }
    if (CodePoint < 0x800) {
        Bytes[0] = Byte(0xC0 | CodePoint >> 6);
        Bytes[1] = Byte(0x80 | (CodePoint & 0x3F));
        return 2;
    }
    if (CodePoint < 0x10000) {
        Bytes[0] = Byte(0xE0 | CodePoint >> 12);
        Bytes[1] = Byte(0x80 | (CodePoint >> 6 & 0x3F));
        Bytes[2] = Byte(0x80 | (CodePoint & 0x3F));
        return 3;
    }
    Bytes[0] = Byte(0xF0 | CodePoint >> 18);
    Bytes[1] = Byte(0x80 | (CodePoint >> 12 & 0x3F));
    Bytes[2] = Byte(0x80 | (CodePoint >> 6 & 0x3F));
    Bytes[3] = Byte(0x80 | (CodePoint & 0x3F));
    return 4;
}
} // namespace

int main() {
    std::string Widths;
    Widths.reserve(CodePointCount + 1);
    for (std::uint32_t CodePoint = 0; CodePoint < CodePointCount; ++CodePoint) {
        char Bytes[4];
        const std::size_t Length = EncodeCodePoint(CodePoint, Bytes);
        const std::uint64_t Width = kolvanta::DisplayWidth(std::string_view(Bytes, Length));
        Widths += Width < 10 ? static_cast<char>('0' + Width) : '?';
    }
    Widths += '\n';
    const std::string_view Version = kolvanta::DisplayWidthUnicodeVersion;
    std::printf("%.*s\n", static_cast<int>(Version.size()), Version.data());
    std::fwrite(Widths.data(), 1, Widths.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
