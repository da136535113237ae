// Finds the records of the input and their values in one streaming scan,
// without ever gathering a line: the input is looked at through a window of
// bounded size that slides over it, and only a value that is longer than the
// window is held whole. Both passes of a conversion, over the whole input or
// one chunk of it, run this scan; what happens to the values is the
// caller's sink.
//
// The scan gives exactly the records of reading line by line, trimming each
// line, cutting it at the separator and trimming and unquoting each value.
// Most separators are no byte of any blank character, so the blanks trimmed
// from a line's ends are those trimmed from its first and last piece, and
// only which trailing pieces of blanks count as values is decided at the
// line's end. A separator byte that is part of a blank of two or three bytes
// (the A0 of a no-break space, say) could cut such a blank in two: then the
// blanks opening a line are passed over as characters before the first
// piece, and where a separator stands inside a blank, a look ahead tells
// whether only blanks follow it up to the line's end, which are then
// trimmed from the line as a whole.
//
// The scan is a template over the sink, so that handing over a value costs
// no call through a pointer: for every non-empty value, in order,
// Sink.TakeValue(Column, Value); at the end of every record (every line
// that is not blank), Sink.EndRecord(ValueCount). Empty values are counted
// but not handed over.
#pragma once
#include "table/BlankTrimmer.h"
#include "table/ValueCleaner.h"
#include "textfile/ByteScan.h"
#include "textfile/ByteSource.h"
#include "textfile/MemoryBlock.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kolvanta {
inline constexpr std::uint64_t NoPosition = ~std::uint64_t{0};

// The smallest window; a blank character (at most three bytes) must fit.
inline constexpr std::size_t SmallestWindow = 4;
// Zero bytes after the window.
inline constexpr std::size_t WindowPadding = 64;
// Every value handed to a sink is followed by at least this many readable
// bytes (window padding or string capacity), so that a sink may copy a
// short value in one fixed-size move.
inline constexpr std::size_t ValuePadding = 16;

struct TLineScanner {
    TByteSource Source;
    // The input ends here: the source's size, or its first Ctrl-Z.
    std::uint64_t Limit = 0;
    char Separator = ';';
    // A blank separator (a tab, a space) is trimmed from a line's end with
    // the other blanks, so trailing empty values of such a line vanish.
    bool BlankSeparator = false;
    // How the separator meets the blanks of two or three bytes.
    TSeparatorInBlanks InBlanks;
    // The window's bytes, followed by WindowPadding zero bytes, so that the
    // last block of 64 can be tested whole.
    TMemoryBlock Buffer;
    std::size_t Capacity = 0;
    // The window: bytes [WindowStart, WindowStart + WindowSize) of the source.
    std::uint64_t WindowStart = 0;
    std::size_t WindowSize = 0;
    // Values freed of doubled quotes, and a value longer than the window.
    std::string Unquoted;
    std::string Held;
    // Bytes that a look ahead or back needs beyond the window:
    // [AheadStart, AheadStart + AheadSize) of the source.
    std::unique_ptr<char[]> Ahead;
    std::uint64_t AheadStart = 0;
    std::size_t AheadSize = 0;
    // A look ahead from a separator inside a blank found the blanks after it
    // to stop here, before the line's end; separators before it need none.
    std::uint64_t BlanksStopAt = 0;
};

// Readies a scanner with a window of Capacity bytes (at least SmallestWindow);
// false when its memory is refused.
[[nodiscard]] bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source,
                                  std::uint64_t Limit, char Separator, std::size_t Capacity);

// Moves the window to start at Offset. A failed read throws TIoFailure with
// the platform's code, a source that ends before the limit TIoFailure with
// Invalid input: the file has changed under the scan.
void FillWindow(TLineScanner& Scanner, std::uint64_t Offset);

// The first position in [From, To) at which a line starts (From > 0: the
// byte before it is LF or CR), or NoPosition. A Ctrl-Z met before it ends
// the input there; CtrlZAt is then set to its position.
std::uint64_t FindLineStart(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            std::uint64_t& CtrlZAt);

struct TLongPiece {
    // Where the piece ends: its separator or line end, or the limit.
    std::uint64_t End = 0;
    // Its text without the blanks around it: [KeptStart, KeptEnd), empty
    // (KeptStart NoPosition) when the piece is blank.
    std::uint64_t KeptStart = NoPosition;
    std::uint64_t KeptEnd = 0;
};

// A piece that starts at Start and does not end within a whole window:
// scans it to its end, tracking where its kept text begins and ends.
TLongPiece ScanLongPiece(TLineScanner& Scanner, std::uint64_t Start);

// Reads the kept text [KeptStart, KeptEnd) of a long piece into Held, never
// the blanks around it, and cleans it into its value. Blank is set when
// nothing is kept.
std::string_view ReadLongValue(TLineScanner& Scanner, std::uint64_t KeptStart,
                               std::uint64_t KeptEnd, bool& Blank);

// Where a separator stands inside a blank and only blanks follow it up to
// the line's end: Start, the first of the line's trailing blanks, and
// LineEnd, the position of its line end or the limit. Start is NoPosition
// when the separator is to cut the line as usual.
struct TTrailingBlanks {
    std::uint64_t Start = NoPosition;
    std::uint64_t LineEnd = NoPosition;
};

// For a separator at SeparatorAt that ends the piece starting at
// PieceStart: whether it stands inside a blank of two or three bytes that
// only blanks follow up to the line's end, and where those begin. Looks no
// further back than PieceStart.
TTrailingBlanks FindTrailingBlanks(TLineScanner& Scanner, std::uint64_t PieceStart,
                                   std::uint64_t SeparatorAt);

// Passes over the blank characters that open a line at Position, blanks of
// two or three bytes whole even where the separator is one of their bytes,
// stopping in front of a character that begins with the separator, a line
// end or anything that is not blank. Returns where the line's first piece
// begins.
std::uint64_t SkipOpeningBlanks(TLineScanner& Scanner, std::uint64_t Position);

// Gives back the memory a long value took once it has been handed over, so
// that no thread keeps a copy of the longest value after it.
void ReleaseLongValue(TLineScanner& Scanner);

struct TScanResult {
    std::uint64_t Records = 0;
    // Where the scan stopped: after the last line it took.
    std::uint64_t End = 0;
    // A Ctrl-Z that ended the input, or NoPosition.
    std::uint64_t CtrlZAt = NoPosition;
};

// The scan's hot state, kept in locals so that it stays in registers: the
// window's bytes, and the piece ends not yet passed in the current block of
// 64 as bits. Pieces are taken in order, so each end found is the next bit.
struct TWindowView {
    const char* Bytes = nullptr;
    std::size_t Size = 0;
    std::uint64_t Start = 0;
    // The window reaches the end of the input.
    bool AtLimit = false;
    std::size_t BlockBase = 0;
    std::uint64_t Ends = 0;
    char Separator = ';';
    // The separator is a byte of some blank of two or three bytes.
    bool InBlanks = false;
};

// Views the scanner's window with the piece ends from window index At on.
inline void ViewWindow(const TLineScanner& Scanner, std::size_t At, TWindowView& View) {
    View.Bytes = Scanner.Buffer.get();
    View.Size = Scanner.WindowSize;
    View.Start = Scanner.WindowStart;
    View.AtLimit = Scanner.WindowStart + Scanner.WindowSize >= Scanner.Limit;
    View.Separator = Scanner.Separator;
    View.InBlanks = Scanner.InBlanks.Inside;
    View.BlockBase = At / 64 * 64;
    View.Ends = MatchBlock64(View.Bytes + View.BlockBase, View.Separator, '\n', '\r', CtrlZ) &
                (~std::uint64_t{0} << (At % 64));
}

// The next piece end, taken off the bits; the window's size when there is
// none in the window. The zero bytes after the window are no piece ends.
inline std::size_t TakePieceEnd(TWindowView& View) {
    while (View.Ends == 0) {
        View.BlockBase += 64;
        if (View.BlockBase >= View.Size) {
            View.BlockBase -= 64;
            return View.Size;
        }
        View.Ends = MatchBlock64(View.Bytes + View.BlockBase, View.Separator, '\n', '\r', CtrlZ);
    }
    const std::size_t Hit = View.BlockBase + static_cast<std::size_t>(std::countr_zero(View.Ends));
    View.Ends &= View.Ends - 1;
    return Hit;
}

// Views the scanner's window from window index At on, moving the window to
// Position first when it does not hold it.
inline std::size_t ViewAt(TLineScanner& Scanner, std::uint64_t Position, TWindowView& View) {
    if (Position < Scanner.WindowStart || Position >= Scanner.WindowStart + Scanner.WindowSize) {
        FillWindow(Scanner, Position);
    }
    const auto At = static_cast<std::size_t>(Position - Scanner.WindowStart);
    ViewWindow(Scanner, At, View);
    return At;
}

// Views the end of the input: an empty window at the limit.
inline std::size_t ViewInputEnd(TLineScanner& Scanner, TWindowView& View) {
    if (Scanner.WindowStart != Scanner.Limit || Scanner.WindowSize != 0) {
        FillWindow(Scanner, Scanner.Limit);
    }
    ViewWindow(Scanner, 0, View);
    return View.Size;
}

// The values of the line being scanned: those taken so far, and the blank
// pieces after them whose fate the line's end decides.
struct TLineValues {
    std::size_t Column = 0;
    std::size_t PendingBlank = 0;
};

// A piece's value goes to the sink, or the piece waits as blank.
template <typename TSink>
inline void TakePiece(TLineValues& Line, std::string_view Value, bool Blank, TSink& Sink) {
    if (Blank) {
        ++Line.PendingBlank;
        return;
    }
    Line.Column += Line.PendingBlank;
    Line.PendingBlank = 0;
    if (!Value.empty()) {
        Sink.TakeValue(Line.Column, Value);
    }
    ++Line.Column;
}

// The values of a line whose pieces are all taken. A blank separator goes
// with the trailing blanks of the line, and so do all blank pieces at its
// end; otherwise only a separator at the very end adds no empty value.
inline std::size_t CountLineValues(const TLineScanner& Scanner, const TLineValues& Line) {
    return Scanner.BlankSeparator || Line.PendingBlank == 0 ? Line.Column
                                                            : Line.Column + Line.PendingBlank - 1;
}

// A piece longer than the window, from the window's start: scanned to its
// end, its value taken, and the window moved to its end. Returns the
// window index of its end, the window's size when the input ends there.
template <typename TSink>
std::size_t TakeLongPiece(TLineScanner& Scanner, TWindowView& View, TLineValues& Line,
                          TSink& Sink) {
    const std::uint64_t PieceStart = View.Start;
    TLongPiece Long = ScanLongPiece(Scanner, PieceStart);
    TTrailingBlanks Trailing;
    if (Scanner.InBlanks.Inside && Long.End < Scanner.Limit) {
        Trailing = FindTrailingBlanks(Scanner, PieceStart, Long.End);
        if (Trailing.Start != NoPosition) {
            // Only blanks follow: the piece ends where they begin.
            Long.KeptEnd = std::min(Long.KeptEnd, Trailing.Start);
            if (Long.KeptStart >= Long.KeptEnd) {
                Long.KeptStart = NoPosition;
            }
            Long.End = Trailing.LineEnd;
        }
    }
    bool Blank = true;
    const std::string_view Value = ReadLongValue(Scanner, Long.KeptStart, Long.KeptEnd, Blank);
    TakePiece(Line, Value, Blank, Sink);
    ReleaseLongValue(Scanner);
    if (Long.End >= Scanner.Limit) {
        return ViewInputEnd(Scanner, View);
    }
    const std::size_t End = ViewAt(Scanner, Long.End, View);
    // The piece end found is the one at End itself.
    TakePieceEnd(View);
    return End;
}

// Where the next piece from window index At ends: the window index of its
// separator or line end, the window's size when the input ends first. The
// piece's value is taken. Where only blanks follow a separator inside a
// blank up to the line's end, the piece ends where they begin and the index
// is that of the line end.
template <typename TSink>
std::size_t TakeNextPiece(TLineScanner& Scanner, TWindowView& View, std::size_t& At,
                          TLineValues& Line, TSink& Sink) {
    for (;;) {
        const std::size_t Hit = TakePieceEnd(View);
        if (Hit == View.Size && !View.AtLimit) {
            if (At > 0) {
                // The piece goes on past the window: look again from its start.
                FillWindow(Scanner, View.Start + At);
                At = 0;
                ViewWindow(Scanner, At, View);
                continue;
            }
            return TakeLongPiece(Scanner, View, Line, Sink);
        }
        std::size_t PieceEnd = Hit;
        std::size_t End = Hit;
        if (View.InBlanks && Hit != View.Size) {
            const auto Byte = static_cast<unsigned char>(View.Bytes[Hit]);
            // Only a separator that can stand inside a blank is looked at
            // further, which is rare.
            if (Byte == static_cast<unsigned char>(View.Separator) &&
                (Scanner.InBlanks.Leads ||
                 (Hit > At &&
                  Scanner.InBlanks.Follows[static_cast<unsigned char>(View.Bytes[Hit - 1])]))) {
                const TTrailingBlanks Trailing =
                    FindTrailingBlanks(Scanner, View.Start + At, View.Start + Hit);
                if (Trailing.Start != NoPosition) {
                    PieceEnd = static_cast<std::size_t>(Trailing.Start - View.Start);
                    bool Blank = true;
                    const std::string_view Value = CleanPiece(
                        std::string_view(View.Bytes + At, PieceEnd - At), Scanner.Unquoted, Blank);
                    TakePiece(Line, Value, Blank, Sink);
                    if (Trailing.LineEnd >= Scanner.Limit) {
                        return ViewInputEnd(Scanner, View);
                    }
                    End = ViewAt(Scanner, Trailing.LineEnd, View);
                    TakePieceEnd(View);
                    return End;
                }
            }
        }
        bool Blank = true;
        const std::string_view Value =
            CleanPiece(std::string_view(View.Bytes + At, PieceEnd - At), Scanner.Unquoted, Blank);
        TakePiece(Line, Value, Blank, Sink);
        return End;
    }
}

// How the scan of a line ended.
enum class TLineStop { LineEnd, InputEnd, CtrlZ };

// Scans one line from window index At to its end and hands its values and,
// unless it is blank, its record to the sink. At is left after its line end
// (on a Ctrl-Z, at it).
template <typename TSink>
TLineStop ScanLine(TLineScanner& Scanner, TWindowView& View, std::size_t& At, TSink& Sink,
                   TScanResult& Result) {
    if (View.InBlanks) {
        const std::uint64_t Position = View.Start + At;
        const std::uint64_t First = SkipOpeningBlanks(Scanner, Position);
        if (First != Position || Scanner.WindowStart != View.Start) {
            At = ViewAt(Scanner, First, View);
        }
    }
    const char Separator = View.Separator;
    // A separator that is also a line end never separates.
    const bool Separates = Separator != '\n' && Separator != '\r' && Separator != CtrlZ;
    TLineValues Line;
    TLineStop Stop = TLineStop::LineEnd;
    for (;;) {
        const std::size_t End = TakeNextPiece(Scanner, View, At, Line, Sink);
        if (End == View.Size) {
            At = End;
            Stop = TLineStop::InputEnd;
            break;
        }
        const char Byte = View.Bytes[End];
        At = End + 1;
        if (Byte == Separator && Separates) {
            continue;
        }
        if (Byte == CtrlZ) {
            Result.CtrlZAt = View.Start + End;
            At = End;
            Stop = TLineStop::CtrlZ;
        }
        break;
    }
    const std::size_t Values = CountLineValues(Scanner, Line);
    if (Values > 0) {
        ++Result.Records;
        Sink.EndRecord(Values);
    }
    return Stop;
}

// Scans the lines that start in [From, To), each to its end wherever that
// is, stopping after MaxRecords records, at the limit or at a Ctrl-Z.
// AtLineStart says From is known to start a line (the input's start, or the
// end of a line taken before); otherwise the first line start is searched.
template <typename TSink>
TScanResult ScanLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                      std::uint64_t MaxRecords, TSink& Sink) {
    TScanResult Result;
    To = To < Scanner.Limit ? To : Scanner.Limit;
    std::uint64_t Pos = From;
    if (!AtLineStart && From < To) {
        Pos = FindLineStart(Scanner, From, To, Result.CtrlZAt);
        if (Pos == NoPosition) {
            Result.End = To;
            return Result;
        }
    }
    if (Pos >= To || MaxRecords == 0) {
        Result.End = Pos;
        return Result;
    }
    Scanner.BlanksStopAt = 0;
    TWindowView View;
    std::size_t At = ViewAt(Scanner, Pos, View);
    for (;;) {
        const TLineStop Stop = ScanLine(Scanner, View, At, Sink, Result);
        if (Stop != TLineStop::LineEnd || View.Start + At >= To || Result.Records >= MaxRecords) {
            break;
        }
    }
    Result.End = View.Start + At;
    return Result;
}
} // namespace kolvanta
