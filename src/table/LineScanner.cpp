#include "table/LineScanner.h"

#include "bytes/ByteScan.h"
#include "table/BlankTrimmer.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
namespace {
// Bytes read ahead or back at a time beyond the window.
constexpr std::size_t AheadCapacity = std::size_t{64} << 10;
} // namespace

bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source, std::uint64_t Limit,
                    char Separator, std::size_t Capacity) {
    Capacity = std::max(Capacity, SmallestWindow);
    Scanner.Source = Source;
    Scanner.Limit = Limit;
    Scanner.Separator = Separator;
    const auto Byte = static_cast<unsigned char>(Separator);
    Scanner.BlankSeparator = Byte <= 0x20 || Byte == 0x7F;
    Scanner.InBlanks = FindSeparatorInBlanks(Separator);
    Scanner.AheadStart = 0;
    Scanner.AheadSize = 0;
    Scanner.BlanksStopAt = 0;
    if (Scanner.Capacity != Capacity) {
        Scanner.Capacity = 0;
        Scanner.Buffer = TryAllocateBlock(Capacity + WindowPadding);
        Scanner.Unquoted = TryAllocateBlock(Capacity + ValuePadding);
        if (!Scanner.Buffer || !Scanner.Unquoted) {
            return false;
        }
        Scanner.Capacity = Capacity;
    }
    // Blanks around a separator inside one are looked at beyond the window
    // only where the separator can be a byte of a blank.
    if (Scanner.InBlanks.Inside && !Scanner.Ahead) {
        Scanner.Ahead = TryAllocateBlock(AheadCapacity);
        if (!Scanner.Ahead) {
            return false;
        }
    }
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    return true;
}

namespace {
// Reads exactly Size bytes: a shorter read means the file has changed.
void ReadExactly(const TByteSource& Source, std::uint64_t Offset, char* Out, std::size_t Size) {
    std::size_t Got = 0;
    const TextResult Code = ReadSourceAt(Source, Offset, Out, Size, Got);
    if (Code != TextResult::Ok) {
        throw TIoFailure{Code};
    }
    if (Got != Size) {
        throw TIoFailure{TextResult::InvalidInput};
    }
}
} // namespace

void FillWindow(TLineScanner& Scanner, std::uint64_t Offset) {
    const std::size_t Wanted = Offset >= Scanner.Limit
                                   ? 0
                                   : static_cast<std::size_t>(std::min<std::uint64_t>(
                                         Scanner.Capacity, Scanner.Limit - Offset));
    ReadExactly(Scanner.Source, Offset, Scanner.Buffer.get(), Wanted);
    Scanner.WindowStart = Offset;
    Scanner.WindowSize = Wanted;
    std::memset(Scanner.Buffer.get() + Wanted, 0, WindowPadding);
}

std::uint64_t FindLineStart(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            std::uint64_t& CtrlZAt) {
    // A line starts at P when the byte at P - 1 ends a line.
    std::uint64_t Pos = From - 1;
    while (Pos < To - 1) {
        if (Pos < Scanner.WindowStart || Pos >= Scanner.WindowStart + Scanner.WindowSize) {
            FillWindow(Scanner, Pos);
        }
        const char* const Start = Scanner.Buffer.get() + (Pos - Scanner.WindowStart);
        const std::uint64_t StopAt =
            std::min<std::uint64_t>(To - 1, Scanner.WindowStart + Scanner.WindowSize);
        const char* const Stop = Scanner.Buffer.get() + (StopAt - Scanner.WindowStart);
        const char* const Hit = FindLineEnd(Start, Stop);
        if (Hit != Stop) {
            const std::uint64_t At = Pos + static_cast<std::uint64_t>(Hit - Start);
            if (*Hit == CtrlZ) {
                CtrlZAt = At;
                return NoPosition;
            }
            return At + 1;
        }
        Pos = StopAt;
    }
    return NoPosition;
}

namespace {
constexpr std::uint64_t HighBits = 0x8080808080808080ULL;
constexpr std::uint64_t BelowSpace = 0x5F5F5F5F5F5F5F5FULL;

// Eight ASCII blanks from 00 to 20, none of them ending the piece.
bool IsBlankWord(std::uint64_t Word, char Separator) {
    return (Word & HighBits) == 0 && ((Word + BelowSpace) & HighBits) == 0 &&
           (MatchBytes(Word, '\n') | MatchBytes(Word, '\r') | MatchBytes(Word, CtrlZ) |
            MatchBytes(Word, Separator)) == 0;
}

// Eight visible ASCII characters, none of them the separator.
bool IsVisibleWord(std::uint64_t Word, char Separator) {
    return (Word & HighBits) == 0 && ((Word + BelowSpace) & HighBits) == HighBits &&
           (MatchBytes(Word, 0x7F) | MatchBytes(Word, Separator)) == 0;
}

bool EndsPiece(char Byte, char Separator) {
    return Byte == Separator || Byte == '\n' || Byte == '\r' || Byte == CtrlZ;
}
} // namespace

void ReleaseLongValue(TLineScanner& Scanner) {
    // Swapped with a new string, as assigning an empty one keeps the memory.
    std::string().swap(Scanner.Held);
}

namespace {
// Widens the piece's kept text to Count bytes that are not blank at At.
void KeepBytes(TLongPiece& Piece, std::uint64_t At, std::uint64_t Count) {
    if (Piece.KeptStart == NoPosition) {
        Piece.KeptStart = At;
    }
    Piece.KeptEnd = At + Count;
}

// Scans the window from Pos on for the end of a long piece, eight bytes at
// a time where they are all blank or all visible, keeping Piece's text up
// to date. Returns true with Piece.End set at the piece's end; otherwise
// Pos is left where the window's last whole character ends.
bool ScanPieceInWindow(const TLineScanner& Scanner, std::uint64_t& Pos, TLongPiece& Piece) {
    const char Separator = Scanner.Separator;
    const char* const Base = Scanner.Buffer.get();
    const char* Scan = Base + (Pos - Scanner.WindowStart);
    const char* const Stop = Base + Scanner.WindowSize;
    const bool AtLimit = Scanner.WindowStart + Scanner.WindowSize == Scanner.Limit;
    // A blank character is judged only with all its bytes in the window.
    const char* const Safe = AtLimit ? Stop : Stop - 2;
    const auto PositionOf = [&](const char* Byte) {
        return Scanner.WindowStart + static_cast<std::uint64_t>(Byte - Base);
    };
    while (Scan < Safe) {
        if (Stop - Scan >= 8) {
            const std::uint64_t Word = LoadWord(Scan);
            if (IsBlankWord(Word, Separator)) {
                Scan += 8;
                continue;
            }
            if (IsVisibleWord(Word, Separator)) {
                KeepBytes(Piece, PositionOf(Scan), 8);
                Scan += 8;
                continue;
            }
        }
        if (EndsPiece(*Scan, Separator)) {
            Piece.End = PositionOf(Scan);
            return true;
        }
        // A blank is judged within the piece: it never takes in the
        // separator that ends the piece.
        std::size_t Within = static_cast<std::size_t>(Stop - Scan);
        if (Scanner.InBlanks.Inside) {
            Within = static_cast<std::size_t>(
                FindByte(Scan, Scan + std::min<std::size_t>(Within, 3), Separator) - Scan);
        }
        const std::size_t Length = BlankLengthAt(std::string_view(Scan, Within));
        if (Length == 0) {
            KeepBytes(Piece, PositionOf(Scan), 1);
            ++Scan;
        } else {
            Scan += Length;
        }
    }
    Pos = PositionOf(Scan);
    return false;
}
} // namespace

TLongPiece ScanLongPiece(TLineScanner& Scanner, std::uint64_t Start) {
    TLongPiece Piece;
    Piece.End = Scanner.Limit;
    std::uint64_t Pos = Start;
    while (Pos < Scanner.Limit) {
        const std::uint64_t WindowEnd = Scanner.WindowStart + Scanner.WindowSize;
        if (Pos < Scanner.WindowStart || Pos >= WindowEnd ||
            (WindowEnd - Pos < 3 && WindowEnd < Scanner.Limit)) {
            FillWindow(Scanner, Pos);
        }
        if (ScanPieceInWindow(Scanner, Pos, Piece)) {
            break;
        }
    }
    return Piece;
}

std::string_view ReadLongValue(TLineScanner& Scanner, std::uint64_t KeptStart,
                               std::uint64_t KeptEnd, bool& Blank) {
    if (KeptStart == NoPosition || KeptStart >= KeptEnd) {
        Blank = true;
        return {};
    }
    // Only the kept text is held, so a value framed by a long run of blanks
    // costs no more memory than its own bytes.
    const auto Size = static_cast<std::size_t>(KeptEnd - KeptStart);
    Scanner.Held.reserve(Size + ValuePadding);
    Scanner.Held.resize(Size);
    ReadExactly(Scanner.Source, KeptStart, Scanner.Held.data(), Size);
    // Unquoted where it lies: the value is never longer than its piece.
    return CleanValue(Scanner.Held, Scanner.Held.data(), Blank);
}

namespace {

// The byte at Position (below the limit), from the window when it holds
// it, else from the bytes read ahead. Backward says the caller walks
// towards the input's start, so that a new read ends at Position.
unsigned char PeekByte(TLineScanner& Scanner, std::uint64_t Position, bool Backward) {
    if (Position >= Scanner.WindowStart && Position < Scanner.WindowStart + Scanner.WindowSize) {
        return static_cast<unsigned char>(Scanner.Buffer[Position - Scanner.WindowStart]);
    }
    if (Position < Scanner.AheadStart || Position >= Scanner.AheadStart + Scanner.AheadSize) {
        const std::uint64_t Start =
            Backward ? Position + 1 - std::min<std::uint64_t>(Position + 1, AheadCapacity)
                     : Position;
        Scanner.AheadSize =
            static_cast<std::size_t>(std::min<std::uint64_t>(AheadCapacity, Scanner.Limit - Start));
        Scanner.AheadStart = Start;
        ReadExactly(Scanner.Source, Start, Scanner.Ahead.get(), Scanner.AheadSize);
    }
    return static_cast<unsigned char>(Scanner.Ahead[Position - Scanner.AheadStart]);
}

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

bool IsLineEnd(unsigned char Byte) {
    return Byte == '\n' || Byte == '\r' || Byte == CtrlZ;
}
} // namespace

TTrailingBlanks FindTrailingBlanks(TLineScanner& Scanner, std::uint64_t PieceStart,
                                   std::uint64_t SeparatorAt) {
    TTrailingBlanks Trailing;
    if (SeparatorAt >= Scanner.Limit || SeparatorAt < Scanner.BlanksStopAt ||
        PeekByte(Scanner, SeparatorAt, false) != static_cast<unsigned char>(Scanner.Separator)) {
        return Trailing;
    }
    // The blank the separator stands in begins at most two bytes before it,
    // within the piece; no two blanks can both hold it.
    std::uint64_t BlankStart = NoPosition;
    std::uint64_t BlankEnd = 0;
    const std::uint64_t Lowest = SeparatorAt - std::min<std::uint64_t>(2, SeparatorAt - PieceStart);
    for (std::uint64_t Candidate = Lowest; Candidate <= SeparatorAt; ++Candidate) {
        const std::size_t Length = BlankLengthFrom(Scanner, Candidate, Scanner.Limit);
        if (Candidate + Length > SeparatorAt) {
            BlankStart = Candidate;
            BlankEnd = Candidate + Length;
            break;
        }
    }
    if (BlankStart == NoPosition) {
        return Trailing;
    }
    // Blanks as characters from there on, across separators, up to the
    // line's end, or the first character that is not blank.
    std::uint64_t Position = BlankEnd;
    while (Position < Scanner.Limit && !IsLineEnd(PeekByte(Scanner, Position, false))) {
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
    std::uint64_t Start = BlankStart;
    while (Start > PieceStart) {
        const std::size_t Length = BlankLengthTo(Scanner, Start, PieceStart);
        if (Length == 0) {
            break;
        }
        Start -= Length;
    }
    Trailing.Start = Start;
    return Trailing;
}

bool FindFirstLine(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                   std::uint64_t MaxRecords, std::uint64_t& Pos, TScanResult& Result) {
    To = std::min(To, Scanner.Limit);
    Pos = From;
    if (!AtLineStart && From < To) {
        Pos = FindLineStart(Scanner, From, To, Result.CtrlZAt);
        if (Pos == NoPosition) {
            Result.End = To;
            return false;
        }
    }
    if (Pos >= To || MaxRecords == 0) {
        Result.End = Pos;
        return false;
    }
    // Positions start over with every scan.
    Scanner.BlanksStopAt = 0;
    return true;
}

TLongValue TakeLongValue(TLineScanner& Scanner, std::uint64_t PieceStart) {
    TLongPiece Long = ScanLongPiece(Scanner, PieceStart);
    if (Scanner.InBlanks.Inside && Long.End < Scanner.Limit) {
        const TTrailingBlanks Trailing = FindTrailingBlanks(Scanner, PieceStart, Long.End);
        if (Trailing.Start != NoPosition) {
            // Only blanks follow: the piece ends where they begin.
            Long.KeptEnd = std::min(Long.KeptEnd, Trailing.Start);
            Long.End = Trailing.LineEnd;
        }
    }
    TLongValue Taken;
    Taken.Value = ReadLongValue(Scanner, Long.KeptStart, Long.KeptEnd, Taken.Blank);
    Taken.End = Long.End;
    return Taken;
}

std::uint64_t SkipOpeningBlanks(TLineScanner& Scanner, std::uint64_t Position) {
    const unsigned char Separator = static_cast<unsigned char>(Scanner.Separator);
    while (Position < Scanner.Limit) {
        const unsigned char Byte = PeekByte(Scanner, Position, false);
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
