#include "table/BlanksAroundSeparator.h"

#include "bytes/ByteScan.h"

#include <algorithm>
#include <string_view>

namespace kolvanta {
namespace {
// Byte length of the blank character at Position, looking no further than
// End; 0 when none starts there.
std::size_t BlankLengthFrom(TLineScanner& Scanner, std::uint64_t Position, std::uint64_t End) {
    char Bytes[3];
    const auto Count = static_cast<std::size_t>(std::min<std::uint64_t>(3, End - Position));
    for (std::size_t Index = 0; Index < Count; ++Index) {
        Bytes[Index] = static_cast<char>(PeekByte(Scanner, Position + Index, false));
    }
    return BlankLengthAt(std::string_view(Bytes, Count));
}

// Byte length of the blank character that ends right before Position,
// looking no further back than Floor; 0 when none ends there.
std::size_t BlankLengthTo(TLineScanner& Scanner, std::uint64_t Position, std::uint64_t Floor) {
    char Bytes[3];
    const auto Count = static_cast<std::size_t>(std::min<std::uint64_t>(3, Position - Floor));
    for (std::size_t Index = 0; Index < Count; ++Index) {
        Bytes[Index] = static_cast<char>(PeekByte(Scanner, Position - Count + Index, true));
    }
    return BlankLengthBefore(std::string_view(Bytes, Count));
}

bool EndsLineAt(TLineScanner& Scanner, std::uint64_t Position) {
    return IsLineEnd(static_cast<char>(PeekByte(Scanner, Position, false)));
}

// The blank of two or three bytes that the separator at SeparatorAt stands
// in: [Start, End), Start NoPosition when there is none. It begins at most
// two bytes before the separator, within the piece from PieceStart; no two
// blanks can both hold it.
struct TBlankAround {
    std::uint64_t Start = NoPosition;
    std::uint64_t End = 0;
};
TBlankAround FindBlankAround(TLineScanner& Scanner, std::uint64_t PieceStart,
                             std::uint64_t SeparatorAt) {
    TBlankAround Blank;
    const std::uint64_t Lowest = SeparatorAt - std::min<std::uint64_t>(2, SeparatorAt - PieceStart);
    for (std::uint64_t Candidate = Lowest; Candidate <= SeparatorAt; ++Candidate) {
        const std::size_t Length = BlankLengthFrom(Scanner, Candidate, Scanner.Limit);
        if (Candidate + Length > SeparatorAt) {
            Blank.Start = Candidate;
            Blank.End = Candidate + Length;
            break;
        }
    }
    return Blank;
}

// The start of the blanks that end right before Position, looking no
// further back than Floor.
std::uint64_t FindBlanksBefore(TLineScanner& Scanner, std::uint64_t Position, std::uint64_t Floor) {
    while (Position > Floor) {
        const std::size_t Length = BlankLengthTo(Scanner, Position, Floor);
        if (Length == 0) {
            break;
        }
        Position -= Length;
    }
    return Position;
}
} // namespace

TTrailingBlanks FindTrailingBlanks(TLineScanner& Scanner, std::uint64_t PieceStart,
                                   std::uint64_t SeparatorAt) {
    TTrailingBlanks Trailing;
    if (SeparatorAt >= Scanner.Limit || SeparatorAt < Scanner.BlanksStopAt ||
        PeekByte(Scanner, SeparatorAt, false) != static_cast<unsigned char>(Scanner.Separator)) {
        return Trailing;
    }
    const TBlankAround Blank = FindBlankAround(Scanner, PieceStart, SeparatorAt);
    if (Blank.Start == NoPosition) {
        return Trailing;
    }
    // Blanks as characters from there on, across separators, up to the
    // line's end, or the first character that is not blank.
    std::uint64_t Position = Blank.End;
    while (Position < Scanner.Limit && !EndsLineAt(Scanner, Position)) {
        const std::size_t Length = BlankLengthFrom(Scanner, Position, Scanner.Limit);
        if (Length == 0) {
            Scanner.BlanksStopAt = Position;
            return Trailing;
        }
        Position += Length;
    }
    Trailing.LineEnd = Position;
    // The line's trailing blanks begin where the blanks in front of the
    // separator's blank do, within the piece.
    Trailing.Start = FindBlanksBefore(Scanner, Blank.Start, PieceStart);
    return Trailing;
}

std::uint64_t SkipOpeningBlanks(TLineScanner& Scanner, std::uint64_t Position) {
    const char Separator = Scanner.Separator;
    while (Position < Scanner.Limit) {
        const char Byte = static_cast<char>(PeekByte(Scanner, Position, false));
        if (Byte == Separator || IsLineEnd(Byte)) {
            break;
        }
        const std::size_t Length = BlankLengthFrom(Scanner, Position, Scanner.Limit);
        if (Length == 0) {
            break;
        }
        Position += Length;
    }
    return Position;
}
} // namespace kolvanta
