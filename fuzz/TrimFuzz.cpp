// Blank trimming on any bytes. The text must come apart as blanks, the
// result and blanks again; the result is a piece of the input, keeps no
// blank at either end and does not change when trimmed again. The blank set
// and the UTF-8 reading are written out here a second time, by code point,
// rather than borrowed from the trimmer.
#include "FuzzSupport.h"
#include "table/BlankTrimmer.h"

#include <cstdint>
#include <string_view>

namespace {
using kolvanta::fuzz::CheckProperty;

constexpr std::uint32_t NoCharacter = 0xFFFFFFFF;

// The code point of the well-formed sequence of exactly Text.size() bytes,
// or NoCharacter: a wrong lead or continuation byte, an overlong form, or a
// value beyond U+10FFFF.
std::uint32_t DecodeExactly(std::string_view Text) {
    const auto Byte = [&](std::size_t Index) { return static_cast<std::uint8_t>(Text[Index]); };
    const std::size_t Length = Text.size();
    if (Length == 1) {
        return Byte(0) < 0x80 ? Byte(0) : NoCharacter;
    }
    std::uint32_t Value = 0;
    std::uint32_t Smallest = 0;
    if (Length == 2 && (Byte(0) >> 5) == 0x6) {
        Value = Byte(0) & 0x1F;
        Smallest = 0x80;
    } else if (Length == 3 && (Byte(0) >> 4) == 0xE) {
        Value = Byte(0) & 0x0F;
        Smallest = 0x800;
    } else if (Length == 4 && (Byte(0) >> 3) == 0x1E) {
        Value = Byte(0) & 0x07;
        Smallest = 0x10000;
    } else {
        return NoCharacter;
    }
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Byte(Index) >> 6) != 0x2) {
            return NoCharacter;
        }
        Value = (Value << 6) | (Byte(Index) & 0x3F);
    }
    return Value < Smallest || Value > 0x10FFFF ? NoCharacter : Value;
}

bool IsBlankCodePoint(std::uint32_t Value) {
    return Value <= 0x20 || (Value >= 0x7F && Value <= 0xA0) || Value == 0x2007 ||
           Value == 0x200E || Value == 0x200F || Value == 0x2026 || Value == 0xFEFF;
}

// Byte length of the blank character at the start of Text, 0 if none.
std::size_t BlankAtStart(std::string_view Text) {
    for (std::size_t Length = 1; Length <= 4 && Length <= Text.size(); ++Length) {
        const std::uint32_t Value = DecodeExactly(Text.substr(0, Length));
        if (Value != NoCharacter) {
            return IsBlankCodePoint(Value) ? Length : 0;
        }
    }
    return 0;
}

// Byte length of the blank character that ends Text, 0 if none. At most one
// well-formed sequence ends at the last byte, since only one of the
// candidates can begin with a lead byte.
std::size_t BlankAtEnd(std::string_view Text) {
    for (std::size_t Length = 1; Length <= 4 && Length <= Text.size(); ++Length) {
        const std::uint32_t Value = DecodeExactly(Text.substr(Text.size() - Length));
        if (Value != NoCharacter) {
            return IsBlankCodePoint(Value) ? Length : 0;
        }
    }
    return 0;
}

// True when Text is a row of whole blank characters, read from the left.
bool IsAllBlanks(std::string_view Text) {
    while (!Text.empty()) {
        const std::size_t Length = BlankAtStart(Text);
        if (Length == 0) {
            return false;
        }
        Text.remove_prefix(Length);
    }
    return true;
}

void CheckTrimmed(std::string_view Input, std::string_view Kept) {
    CheckProperty(kolvanta::fuzz::IsPieceOf(Kept, Input), "the result is a piece of the input");
    if (Kept.empty()) {
        CheckProperty(IsAllBlanks(Input), "an empty result comes only from blanks");
        return;
    }
    const auto Begin = static_cast<std::size_t>(Kept.data() - Input.data());
    CheckProperty(IsAllBlanks(Input.substr(0, Begin)), "only blanks are cut from the start");
    CheckProperty(IsAllBlanks(Input.substr(Begin + Kept.size())),
                  "only blanks are cut from the end");
    CheckProperty(BlankAtStart(Kept) == 0, "no blank is left at the start");
    CheckProperty(BlankAtEnd(Kept) == 0, "no blank is left at the end");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Input = kolvanta::fuzz::ViewBytes(Data, Size);
    const std::string_view Kept = kolvanta::TrimBlanks(Input);
    CheckTrimmed(Input, Kept);
    const std::string_view Again = kolvanta::TrimBlanks(Kept);
    CheckProperty(Again.size() == Kept.size() && (Kept.empty() || Again.data() == Kept.data()),
                  "trimming twice changes nothing");
    return 0;
}
