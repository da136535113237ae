// Finds the records of the input and their values in one streaming scan,
// without ever gathering a line: the input is looked at through a window of
// bounded size that slides over it, and only a value that is longer than the
// window is held whole. Both passes of a conversion, over a file or over
// stored input, and over the whole input or one chunk of it, run this scan;
// what happens to the values is the caller's sink.
//
// The scan gives exactly the records of reading line by line, trimming each
// line, cutting it at the separator and trimming and unquoting each value:
// no blank character spans an ASCII separator, so the blanks trimmed from a
// line's ends are the same as those trimmed from its first and last piece,
// and only which trailing pieces of blanks count as values is decided at the
// line's end. This holds for every separator byte that is not part of a
// blank of two or three bytes (IsByteOfLongBlank).
//
// The scan is a template over the sink, so that handing over a value costs
// no call through a pointer: for every non-empty value, in order,
// Sink.TakeValue(Column, Value); at the end of every record (every line
// that is not blank), Sink.EndRecord(ValueCount). Empty values are counted
// but not handed over.
#pragma once
#include "table/FieldSplitter.h"
#include "textfile/ByteScan.h"
#include "textfile/ByteSource.h"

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
    // The window's bytes, followed by WindowPadding zero bytes, so that the
    // last block of 64 can be tested whole.
    std::unique_ptr<char[]> Buffer;
    std::size_t Capacity = 0;
    // The window: bytes [WindowStart, WindowStart + WindowSize) of the source.
    std::uint64_t WindowStart = 0;
    std::size_t WindowSize = 0;
    // Values freed of doubled quotes, and a value longer than the window.
    std::string Unquoted;
    std::string Held;
};

// Readies a scanner with a window of Capacity bytes (at least SmallestWindow).
void PrepareScanner(TLineScanner& Scanner, const TByteSource& Source, std::uint64_t Limit,
                    char Separator, std::size_t Capacity);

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
    bool Blank = true;
    // The value, when the piece is not blank; it may point into Held.
    std::string_view Value;
};

// A piece that starts at Start and does not end within a whole window:
// scans it to its end, tracking where its kept text begins and ends, and
// then reads that text, never its blanks around it, into Held.
TLongPiece ScanLongPiece(TLineScanner& Scanner, std::uint64_t Start);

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

// The byte at Position, which the window holds.
inline char ByteInWindow(const TLineScanner& Scanner, std::uint64_t Position) {
    return Scanner.Buffer[static_cast<std::size_t>(Position - Scanner.WindowStart)];
}

// Scans the lines that start in [From, To), each to its end wherever that
// is, stopping after MaxRecords records, at the limit or at a Ctrl-Z.
// AtLineStart says From is known to start a line (the input's start, or the
// end of a line taken before); otherwise the first line start is searched.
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
};

// Views the scanner's window with the piece ends from window index At on.
inline void ViewWindow(const TLineScanner& Scanner, std::size_t At, TWindowView& View) {
    View.Bytes = Scanner.Buffer.get();
    View.Size = Scanner.WindowSize;
    View.Start = Scanner.WindowStart;
    View.AtLimit = Scanner.WindowStart + Scanner.WindowSize >= Scanner.Limit;
    View.Separator = Scanner.Separator;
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
    const char Separator = Scanner.Separator;
    // A separator that is also a line end never separates.
    const bool Separates = Separator != '\n' && Separator != '\r' && Separator != CtrlZ;
    if (Pos < Scanner.WindowStart || Pos >= Scanner.WindowStart + Scanner.WindowSize) {
        FillWindow(Scanner, Pos);
    }
    TWindowView View;
    std::size_t At = static_cast<std::size_t>(Pos - Scanner.WindowStart);
    ViewWindow(Scanner, At, View);
    bool Ended = false;
    for (;;) {
        // One line from At. Values taken so far, and blank pieces after
        // them whose fate the line's end decides.
        std::size_t Column = 0;
        std::size_t PendingBlank = 0;
        // A piece's value goes to the sink, or the piece waits as blank.
        const auto TakePiece = [&](std::string_view Value, bool Blank) {
            if (Blank) {
                ++PendingBlank;
                return;
            }
            Column += PendingBlank;
            PendingBlank = 0;
            if (!Value.empty()) {
                Sink.TakeValue(Column, Value);
            }
            ++Column;
        };
        for (;;) {
            const std::size_t Hit = TakePieceEnd(View);
            std::size_t End = Hit;
            if (Hit == View.Size && !View.AtLimit) {
                if (At > 0) {
                    // The piece goes on past the window: look again from its start.
                    FillWindow(Scanner, View.Start + At);
                    At = 0;
                    ViewWindow(Scanner, At, View);
                    continue;
                }
                const TLongPiece Long = ScanLongPiece(Scanner, View.Start);
                if (Long.End < Scanner.Limit) {
                    FillWindow(Scanner, Long.End);
                }
                End = 0;
                ViewWindow(Scanner, 0, View);
                if (Long.End >= Scanner.Limit) {
                    End = View.Size;
                } else {
                    TakePieceEnd(View);
                }
                TakePiece(Long.Value, Long.Blank);
                ReleaseLongValue(Scanner);
            } else {
                bool Blank = true;
                const std::string_view Value = CleanPiece(
                    std::string_view(View.Bytes + At, Hit - At), Scanner.Unquoted, Blank);
                TakePiece(Value, Blank);
            }
            if (End == View.Size) {
                // The input ends here.
                At = End;
                Ended = true;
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
                Ended = true;
            }
            break;
        }
        // A blank separator goes with the trailing blanks of the line, and
        // so do all blank pieces at its end; otherwise only a separator at
        // the very end adds no empty value.
        const std::size_t Values =
            Scanner.BlankSeparator || PendingBlank == 0 ? Column : Column + PendingBlank - 1;
        if (Values > 0) {
            ++Result.Records;
            Sink.EndRecord(Values);
        }
        if (Ended || View.Start + At >= To || Result.Records >= MaxRecords) {
            break;
        }
    }
    Result.End = View.Start + At;
    return Result;
}
} // namespace kolvanta
