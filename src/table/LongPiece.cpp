#include "table/LongPiece.h"

#include "bytes/ByteScan.h"
#include "table/BlankTrimmer.h"
#include "table/BlanksAroundSeparator.h"

#include <algorithm>

namespace kolvanta {
namespace {
struct TLongPiece {
    // Where the piece ends: its separator or line end, or the limit.
    std::uint64_t End = 0;
    // Its text without the blanks around it: [KeptStart, KeptEnd), empty
    // (KeptStart NoPosition) when the piece is blank.
    std::uint64_t KeptStart = NoPosition;
    std::uint64_t KeptEnd = 0;
};

// Eight ASCII blanks from 00 to 20, none of them ending the piece.
bool IsBlankWord(std::uint64_t Word, char Separator) {
    return AreLowAsciiBlanks(Word) && (MatchLineEnds(Word) | MatchBytes(Word, Separator)) == 0;
}

// Eight visible ASCII characters, none of them the separator.
bool IsVisibleWord(std::uint64_t Word, char Separator) {
    return AreVisibleAscii(Word) && MatchBytes(Word, Separator) == 0;
}

bool EndsPiece(char Byte, char Separator) {
    return Byte == Separator || IsLineEnd(Byte);
}

// Widens the piece's kept text to Count bytes that are not blank at At.
void KeepBytes(TLongPiece& Piece, std::uint64_t At, std::uint64_t Count) {
    if (Piece.KeptStart == NoPosition) {
        Piece.KeptStart = At;
    }
    Piece.KeptEnd = At + Count;
}

// Byte length of the blank character at Scan, looking no further than
// Stop; a blank is judged within the piece, so it never takes in the
// separator that ends the piece.
std::size_t BlankLengthInPiece(const TLineScanner& Scanner, const char* Scan, const char* Stop) {
    std::size_t Within = static_cast<std::size_t>(Stop - Scan);
    if (Scanner.InBlanks.Inside) {
        Within = static_cast<std::size_t>(
            FindByte(Scan, Scan + std::min<std::size_t>(Within, 3), Scanner.Separator) - Scan);
    }
    return BlankLengthAt(std::string_view(Scan, Within));
}

// Scans the window from Pos on for the end of a long piece, eight bytes at
// a time where they are all blank or all visible, keeping Piece's text up
// to date. Returns true with Piece.End set at the piece's end; otherwise
// Pos is left where the window's last whole character ends.
bool ScanPieceInWindow(const TLineScanner& Scanner, std::uint64_t& Pos, TLongPiece& Piece) {
    const char Separator = Scanner.Separator;
    const TWindowBytes Window = WindowBytes(Scanner);
    const char* const Base = Window.Bytes;
    const char* Scan = Window.At(Pos);
    const char* const Stop = Base + Window.Size;
    const bool AtLimit = Window.End() == Scanner.Limit;
    // A blank character is judged only with all its bytes in the window.
    const char* const Safe = AtLimit ? Stop : Stop - 2;
    const auto PositionOf = [&](const char* Byte) {
        return Window.Start + static_cast<std::uint64_t>(Byte - Base);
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
        const std::size_t Length = BlankLengthInPiece(Scanner, Scan, Stop);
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

// A piece that starts at Start and does not end within a whole window:
// scans it to its end, tracking where its kept text begins and ends. The
// kept text begins and ends with a character that is not blank, so it is
// what TrimBlanks leaves of the piece.
TLongPiece ScanLongPiece(TLineScanner& Scanner, std::uint64_t Start) {
    TLongPiece Piece;
    Piece.End = Scanner.Limit;
    std::uint64_t Pos = Start;
    while (Pos < Scanner.Limit) {
        const std::uint64_t WindowEnd = WindowBytes(Scanner).End();
        if (!WindowHolds(Scanner, Pos) || (WindowEnd - Pos < 3 && WindowEnd < Scanner.Limit)) {
            FillWindow(Scanner, Pos);
        }
        if (ScanPieceInWindow(Scanner, Pos, Piece)) {
            break;
        }
    }
    return Piece;
}

} // namespace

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
    Taken.End = Long.End;
    // A piece that keeps nothing is blank.
    if (Long.KeptStart != NoPosition && Long.KeptStart < Long.KeptEnd) {
        Taken.Blank = false;
        Taken.Text = MakeLongValueText(Scanner, Long.KeptStart, Long.KeptEnd);
    }
    return Taken;
}
} // namespace kolvanta
