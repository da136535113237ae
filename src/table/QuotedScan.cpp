#include "table/QuotedScan.h"

#include "bytes/ByteScan.h"
#include "table/BlankTrimmer.h"
#include "table/BlanksAroundSeparator.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
namespace {
// A line break inside a quoted value is written as this one byte.
constexpr char LineBreakBlank = ' ';
// A blank that the window's end may cut: judged once more bytes are read.
constexpr std::size_t CutByWindow = ~std::size_t{0};

// Where the scan of a quoted value stands.
struct TQuotedExtent {
    // Its closing quote; NoPosition while none is found, or when the input
    // ends first.
    std::uint64_t Closing = NoPosition;
    // Its separator or line end, or the input's end.
    std::uint64_t End = NoPosition;
    // The end of the bytes it keeps after the closing quote: one past the
    // last that is no blank, or the closing quote itself when none is.
    std::uint64_t KeptEnd = 0;
    // Neither a doubled quote nor a line break inside: the quoted bytes are
    // the value as they lie.
    bool Plain = true;
};

bool EndsPiece(const TLineScanner& Scanner, char Byte) {
    return IsLineEnd(Byte) || Byte == Scanner.Separator;
}

// The first quote or line end in [Start, Stop), or Stop.
const char* FindQuoteOrLineEnd(const char* Start, const char* Stop) {
    const char* Scan = Start;
    while (Stop - Scan >= 8) {
        const std::uint64_t Word = LoadWord(Scan);
        const std::uint64_t Mask = MatchBytes(Word, '"') | MatchLineEnds(Word);
        if (Mask != 0) {
            return Scan + FirstMatch(Mask);
        }
        Scan += 8;
    }
    while (Scan != Stop && *Scan != '"' && !IsLineEnd(*Scan)) {
        ++Scan;
    }
    return Scan;
}

// Byte length of the blank at window index At, judged within its piece
// (never taking in a separator or line end); CutByWindow when the window
// ends before the blank could, short of the input's end.
std::size_t BlankLengthInWindow(const TLineScanner& Scanner, std::size_t At) {
    const TWindowBytes Window = WindowBytes(Scanner);
    const char* const Base = Window.Bytes;
    const std::size_t Size = Window.Size;
    std::size_t Within = 1;
    while (Within < 3 && At + Within < Size && !EndsPiece(Scanner, Base[At + Within])) {
        ++Within;
    }
    if (Within < 3 && At + Within == Size && !WindowReachesLimit(Scanner)) {
        return CutByWindow;
    }
    return BlankLengthAt(std::string_view(Base + At, Within));
}

// Scans the quoted bytes in the window from Pos on. True once they end:
// at the closing quote (Closing set, Pos after it), or at the input's end
// (End set). False when the window ends first; Pos is then where the scan
// goes on, which may be a quote whose next byte lies past the window.
bool ScanQuotedBytes(const TLineScanner& Scanner, std::uint64_t& Pos, TQuotedExtent& Extent) {
    const TWindowBytes Window = WindowBytes(Scanner);
    const char* const Base = Window.Bytes;
    const std::size_t Size = Window.Size;
    const bool AtLimit = WindowReachesLimit(Scanner);
    auto At = static_cast<std::size_t>(Pos - Window.Start);
    for (;;) {
        At = static_cast<std::size_t>(FindQuoteOrLineEnd(Base + At, Base + Size) - Base);
        Pos = Window.Start + At;
        if (At == Size) {
            if (!AtLimit) {
                return false;
            }
            Extent.End = Scanner.Limit;
            return true;
        }
        const char Byte = Base[At];
        if (Byte == '"') {
            if (At + 1 == Size && !AtLimit) {
                return false;
            }
            if (At + 1 < Size && Base[At + 1] == '"') {
                Extent.Plain = false;
                At += 2;
                continue;
            }
            Extent.Closing = Pos;
            ++Pos;
            return true;
        }
        if (Byte == CtrlZ) {
            Extent.End = Pos;
            return true;
        }
        Extent.Plain = false;
        ++At;
    }
}

// Scans the bytes after the closing quote, in the window from Pos on, for
// the end of the value's piece: its separator, unless that stands in a
// blank that only blanks follow up to the line's end (then the line end),
// or its line end. True with End set; false when the window ends first.
bool ScanTail(TLineScanner& Scanner, std::uint64_t& Pos, TQuotedExtent& Extent) {
    const TWindowBytes Window = WindowBytes(Scanner);
    const char* const Base = Window.Bytes;
    const std::size_t Size = Window.Size;
    auto At = static_cast<std::size_t>(Pos - Window.Start);
    while (At < Size) {
        const char Byte = Base[At];
        const std::uint64_t Here = Window.Start + At;
        if (EndsPiece(Scanner, Byte)) {
            Extent.End = Here;
            if (!IsLineEnd(Byte) && Scanner.InBlanks.Inside) {
                const TTrailingBlanks Trailing =
                    FindTrailingBlanks(Scanner, Extent.Closing + 1, Here);
                if (Trailing.Start != NoPosition) {
                    Extent.KeptEnd =
                        std::max(Extent.Closing, std::min(Extent.KeptEnd, Trailing.Start));
                    Extent.End = Trailing.LineEnd;
                }
            }
            return true;
        }
        const std::size_t Length = BlankLengthInWindow(Scanner, At);
        if (Length == CutByWindow) {
            Pos = Here;
            return false;
        }
        At += Length == 0 ? 1 : Length;
        if (Length == 0) {
            Extent.KeptEnd = Window.Start + At;
        }
    }
    Pos = Window.Start + At;
    if (!WindowReachesLimit(Scanner)) {
        return false;
    }
    Extent.End = Scanner.Limit;
    return true;
}

// The value of a quoted value whose bytes all lie in the window.
std::string_view CleanQuotedValue(TLineScanner& Scanner, std::uint64_t QuoteAt,
                                  const TQuotedExtent& Extent) {
    const TWindowBytes Window = WindowBytes(Scanner);
    const auto InWindow = [&](std::uint64_t Position) { return Window.At(Position); };
    const bool Closed = Extent.Closing != NoPosition;
    const std::uint64_t QuotedEnd = Closed ? Extent.Closing : Extent.End;
    const auto QuotedSize = static_cast<std::size_t>(QuotedEnd - QuoteAt - 1);
    const std::uint64_t TailStart = Extent.Closing + 1;
    const bool HasTail = Closed && Extent.KeptEnd > TailStart;
    if (Extent.Plain && !HasTail) {
        return std::string_view(InWindow(QuoteAt + 1), QuotedSize);
    }
    char* const Out = UnquotedRoom(Scanner).Bytes;
    std::memcpy(Out, InWindow(QuoteAt + 1), QuotedSize);
    bool QuoteKept = false;
    bool CrKept = false;
    std::size_t Size = FreeQuotedBytes(Out, QuotedSize, QuoteKept, CrKept);
    if (HasTail) {
        const auto TailSize = static_cast<std::size_t>(Extent.KeptEnd - TailStart);
        std::memcpy(Out + Size, InWindow(TailStart), TailSize);
        Size += TailSize;
    }
    return std::string_view(Out, Size);
}

// The quoted value at QuoteAt when it ends within the window, which holds
// its quote; false when it does not.
bool TakeInWindow(TLineScanner& Scanner, std::uint64_t QuoteAt, TQuotedValue& Value) {
    TQuotedExtent Extent;
    std::uint64_t Pos = QuoteAt + 1;
    if (!ScanQuotedBytes(Scanner, Pos, Extent)) {
        return false;
    }
    if (Extent.Closing != NoPosition) {
        Extent.KeptEnd = Extent.Closing;
        if (!ScanTail(Scanner, Pos, Extent)) {
            return false;
        }
    }
    Value.Value = CleanQuotedValue(Scanner, QuoteAt, Extent);
    Value.End = Extent.End;
    Value.Closed = Extent.Closing != NoPosition;
    return true;
}

// A quoted value longer than the window: scanned to its end through as
// many windows as it takes, and left in the input for the sink to read.
TQuotedValue TakeLongQuotedValue(TLineScanner& Scanner, std::uint64_t QuoteAt) {
    TQuotedExtent Extent;
    std::uint64_t Pos = QuoteAt + 1;
    while (!ScanQuotedBytes(Scanner, Pos, Extent)) {
        FillWindow(Scanner, Pos);
    }
    const bool Closed = Extent.Closing != NoPosition;
    if (Closed) {
        Extent.KeptEnd = Extent.Closing;
        while (!ScanTail(Scanner, Pos, Extent)) {
            FillWindow(Scanner, Pos);
        }
    }
    TQuotedValue Value;
    Value.Long = true;
    Value.End = Extent.End;
    Value.Closed = Closed;
    TLongValueText& Text = Value.Text;
    Text.Source = Scanner.Source;
    const TByteRoom Room = UnquotedRoom(Scanner);
    Text.Buffer = Room.Bytes;
    Text.Room = Room.Size;
    Text.Start = QuoteAt + 1;
    Text.End = !Closed                               ? Extent.End
               : Extent.KeptEnd > Extent.Closing + 1 ? Extent.KeptEnd
                                                     : Extent.Closing;
    Text.Next = Text.Start;
    Text.Quoted = true;
    Text.Closing = Extent.Closing;
    return Value;
}
// The quote that opens the piece from PieceStart after its blanks, a
// piece longer than the window: its blanks are passed over in as many
// windows as they fill.
std::uint64_t FindLongOpeningQuote(TLineScanner& Scanner, std::uint64_t PieceStart) {
    std::uint64_t Pos = PieceStart;
    while (Pos < Scanner.Limit) {
        const TWindowBytes Window = WindowHolding(Scanner, Pos);
        const char* const Base = Window.Bytes;
        auto At = static_cast<std::size_t>(Pos - Window.Start);
        // Eight blanks from 00 to 20 at a time, none of them ending the piece.
        while (Window.Size - At >= 8) {
            const std::uint64_t Word = LoadWord(Base + At);
            if (!AreLowAsciiBlanks(Word) ||
                (MatchLineEnds(Word) | MatchBytes(Word, Scanner.Separator)) != 0) {
                break;
            }
            At += 8;
        }
        Pos = Window.Start + At;
        if (At == Window.Size) {
            continue;
        }
        if (EndsPiece(Scanner, Base[At])) {
            return NoPosition;
        }
        const std::size_t Length = BlankLengthInWindow(Scanner, At);
        if (Length == CutByWindow) {
            FillWindow(Scanner, Pos);
        } else if (Length == 0) {
            return Base[At] == '"' ? Pos : NoPosition;
        } else {
            Pos += Length;
        }
    }
    return NoPosition;
}

} // namespace

std::uint64_t FindOpeningQuote(TLineScanner& Scanner, std::uint64_t PieceStart,
                               std::uint64_t PieceEnd) {
    const TWindowBytes Window = WindowBytes(Scanner);
    if (PieceEnd == Window.End() && Window.End() < Scanner.Limit) {
        return PieceStart == Window.Start ? FindLongOpeningQuote(Scanner, PieceStart) : NoPosition;
    }
    const char* const Piece = Window.At(PieceStart);
    const auto Size = static_cast<std::size_t>(PieceEnd - PieceStart);
    if (Size == 0 || HasPlainStart(Piece[0])) {
        return NoPosition;
    }
    const std::string_view Kept = TrimBlanks(std::string_view(Piece, Size));
    if (Kept.empty() || Kept.front() != '"') {
        return NoPosition;
    }
    return PieceStart + static_cast<std::uint64_t>(Kept.data() - Piece);
}

TQuotedValue TakeQuotedValue(TLineScanner& Scanner, std::uint64_t QuoteAt) {
    if (!WindowHolds(Scanner, QuoteAt)) {
        FillWindow(Scanner, QuoteAt);
    }
    TQuotedValue Value;
    if (TakeInWindow(Scanner, QuoteAt, Value)) {
        return Value;
    }
    if (QuoteAt > WindowBytes(Scanner).Start) {
        // The value goes on past the window: look again from its quote.
        FillWindow(Scanner, QuoteAt);
        if (TakeInWindow(Scanner, QuoteAt, Value)) {
            return Value;
        }
    }
    return TakeLongQuotedValue(Scanner, QuoteAt);
}

std::size_t FreeQuotedBytes(char* Bytes, std::size_t Size, bool& QuoteKept, bool& CrKept) {
    const std::size_t Unquoted = DropDoubledQuotes(Bytes, Size, QuoteKept);
    std::size_t Kept = 0;
    for (std::size_t Read = 0; Read < Unquoted; ++Read) {
        const char Byte = Bytes[Read];
        if (Byte == '\n' && CrKept) {
            CrKept = false;
            continue;
        }
        CrKept = Byte == '\r';
        Bytes[Kept++] = Byte == '\r' || Byte == '\n' ? LineBreakBlank : Byte;
    }
    return Kept;
}

std::size_t FreeQuotedPiece(const TLongValueText& Text, char* Bytes, std::uint64_t Position,
                            std::size_t Size, bool& QuoteKept, bool& CrKept) {
    const std::uint64_t PieceEnd = Position + Size;
    const std::size_t QuotedSize =
        Text.Closing == NoPosition || Text.Closing >= PieceEnd
            ? Size
            : static_cast<std::size_t>(std::max(Text.Closing, Position) - Position);
    std::size_t Kept = FreeQuotedBytes(Bytes, QuotedSize, QuoteKept, CrKept);
    // The closing quote, if it lies here, goes; the bytes after it stay.
    std::size_t From = QuotedSize;
    if (From < Size && Position + From == Text.Closing) {
        ++From;
    }
    std::memmove(Bytes + Kept, Bytes + From, Size - From);
    return Kept + (Size - From);
}
} // namespace kolvanta
