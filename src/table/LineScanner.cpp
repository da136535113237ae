#include "table/LineScanner.h"

#include "table/BlankTrimmer.h"
#include "textfile/ByteScan.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
void PrepareScanner(TLineScanner& Scanner, const TByteSource& Source, std::uint64_t Limit,
                    char Separator, std::size_t Capacity) {
    Capacity = std::max(Capacity, SmallestWindow);
    Scanner.Source = Source;
    Scanner.Limit = Limit;
    Scanner.Separator = Separator;
    const auto Byte = static_cast<unsigned char>(Separator);
    Scanner.BlankSeparator = Byte <= 0x20 || Byte == 0x7F;
    if (Scanner.Capacity != Capacity) {
        Scanner.Buffer = std::make_unique_for_overwrite<char[]>(Capacity + WindowPadding);
        Scanner.Capacity = Capacity;
    }
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    // Unquoting never makes a piece longer, and a piece in the window is
    // never longer than the window.
    Scanner.Unquoted.reserve(Capacity + ValuePadding);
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
    if (Scanner.Unquoted.capacity() > Scanner.Capacity) {
        std::string().swap(Scanner.Unquoted);
        Scanner.Unquoted.reserve(Scanner.Capacity + ValuePadding);
    }
}

TLongPiece ScanLongPiece(TLineScanner& Scanner, std::uint64_t Start) {
    const char Separator = Scanner.Separator;
    std::uint64_t Pos = Start;
    std::uint64_t KeptStart = NoPosition;
    std::uint64_t KeptEnd = 0;
    TLongPiece Piece;
    Piece.End = Scanner.Limit;
    bool Found = false;
    while (!Found && Pos < Scanner.Limit) {
        std::uint64_t WindowEnd = Scanner.WindowStart + Scanner.WindowSize;
        // A blank character is judged only with all its bytes in the window.
        if (Pos < Scanner.WindowStart || Pos >= WindowEnd ||
            (WindowEnd - Pos < 3 && WindowEnd < Scanner.Limit)) {
            FillWindow(Scanner, Pos);
            WindowEnd = Scanner.WindowStart + Scanner.WindowSize;
        }
        const char* const Base = Scanner.Buffer.get();
        const char* Scan = Base + (Pos - Scanner.WindowStart);
        const char* const Stop = Base + Scanner.WindowSize;
        const char* const Safe = WindowEnd == Scanner.Limit ? Stop : Stop - 2;
        while (Scan < Safe) {
            if (Stop - Scan >= 8) {
                const std::uint64_t Word = LoadWord(Scan);
                if (IsBlankWord(Word, Separator)) {
                    Scan += 8;
                    continue;
                }
                if (IsVisibleWord(Word, Separator)) {
                    const std::uint64_t At =
                        Scanner.WindowStart + static_cast<std::uint64_t>(Scan - Base);
                    if (KeptStart == NoPosition) {
                        KeptStart = At;
                    }
                    KeptEnd = At + 8;
                    Scan += 8;
                    continue;
                }
            }
            const std::uint64_t At = Scanner.WindowStart + static_cast<std::uint64_t>(Scan - Base);
            if (EndsPiece(*Scan, Separator)) {
                Piece.End = At;
                Found = true;
                break;
            }
            const std::size_t Length =
                BlankLengthAt(std::string_view(Scan, static_cast<std::size_t>(Stop - Scan)));
            if (Length == 0) {
                if (KeptStart == NoPosition) {
                    KeptStart = At;
                }
                KeptEnd = At + 1;
                ++Scan;
            } else {
                Scan += Length;
            }
        }
        if (!Found) {
            Pos = Scanner.WindowStart + static_cast<std::uint64_t>(Scan - Base);
        }
    }
    if (KeptStart == NoPosition) {
        return Piece;
    }
    // Only the kept text is held, so a value framed by a long run of blanks
    // costs no more memory than its own bytes.
    const auto Size = static_cast<std::size_t>(KeptEnd - KeptStart);
    Scanner.Held.reserve(Size + ValuePadding);
    Scanner.Held.resize(Size);
    ReadExactly(Scanner.Source, KeptStart, Scanner.Held.data(), Size);
    Scanner.Unquoted.clear();
    Piece.Value = CleanValue(Scanner.Held, Scanner.Unquoted, Piece.Blank);
    return Piece;
}
} // namespace kolvanta
