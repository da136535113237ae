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
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "bytes/MemoryBlock.h"
#include "table/BlankTrimmer.h"
#include "table/ValueCleaner.h"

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
    // Values freed of doubled quotes (room for a window's bytes), and a
    // value longer than the window, unquoted where it lies.
    TMemoryBlock Unquoted;
    std::string Held;
    // Bytes that a look ahead or back needs beyond the window:
    // [AheadStart, AheadStart + AheadSize) of the source.
    TMemoryBlock Ahead;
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

struct TLongValue {
    std::string_view Value;
    bool Blank = true;
    // The piece's separator or line end, or the limit.
    std::uint64_t End = 0;
};

// A piece longer than the window, from PieceStart: scanned to its end, cut
// short where only blanks follow up to the line's end (its end is then the
// line end), and its value read. The value may lie in Held until
// ReleaseLongValue.
TLongValue TakeLongValue(TLineScanner& Scanner, std::uint64_t PieceStart);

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
};

// Views the scanner's window with the piece ends from window index At on.
template <typename TStep>
inline void ViewWindow(const TLineScanner& Scanner, std::size_t At, TWindowView& View) {
    View.Bytes = Scanner.Buffer.get();
    View.Size = Scanner.WindowSize;
    View.Start = Scanner.WindowStart;
    View.AtLimit = Scanner.WindowStart + Scanner.WindowSize >= Scanner.Limit;
    View.Separator = Scanner.Separator;
    View.BlockBase = At / 64 * 64;
    View.Ends = TStep::MatchBlock(View.Bytes + View.BlockBase, View.Separator, '\n', '\r', CtrlZ) &
                (~std::uint64_t{0} << (At % 64));
}

// The next piece end, taken off the bits; the window's size when there is
// none in the window. The zero bytes after the window are no piece ends.
template <typename TStep> inline std::size_t TakePieceEnd(TWindowView& View) {
    while (View.Ends == 0) {
        View.BlockBase += 64;
        if (View.BlockBase >= View.Size) {
            View.BlockBase -= 64;
            return View.Size;
        }
        View.Ends =
            TStep::MatchBlock(View.Bytes + View.BlockBase, View.Separator, '\n', '\r', CtrlZ);
    }
    const std::size_t Hit = View.BlockBase + static_cast<std::size_t>(std::countr_zero(View.Ends));
    View.Ends &= View.Ends - 1;
    return Hit;
}

// Views the scanner's window from window index At on, moving the window to
// Position first when it does not hold it.
template <typename TStep>
inline std::size_t ViewAt(TLineScanner& Scanner, std::uint64_t Position, TWindowView& View) {
    if (Position < Scanner.WindowStart || Position >= Scanner.WindowStart + Scanner.WindowSize) {
        FillWindow(Scanner, Position);
    }
    const auto At = static_cast<std::size_t>(Position - Scanner.WindowStart);
    ViewWindow<TStep>(Scanner, At, View);
    return At;
}

// Views the end of the input: an empty window at the limit.
template <typename TStep>
inline std::size_t ViewInputEnd(TLineScanner& Scanner, TWindowView& View) {
    if (Scanner.WindowStart != Scanner.Limit || Scanner.WindowSize != 0) {
        FillWindow(Scanner, Scanner.Limit);
    }
    ViewWindow<TStep>(Scanner, 0, View);
    return View.Size;
}

// Views the window from the end of a piece that a slow way took, the
// separator or line end at End, or the input's end: returns its window
// index, the window's size at the input's end.
template <typename TStep>
inline std::size_t ViewPieceEnd(TLineScanner& Scanner, std::uint64_t End, TWindowView& View) {
    if (End >= Scanner.Limit) {
        return ViewInputEnd<TStep>(Scanner, View);
    }
    const std::size_t At = ViewAt<TStep>(Scanner, End, View);
    // The piece end found is the one at At itself.
    TakePieceEnd<TStep>(View);
    return At;
}

// How the scan meets the separator in blanks: never (Apart), as a byte that
// follows others inside a blank (Follows: A0 ends a no-break space), or
// as the first byte of one (Leads: C2 begins it).
enum class TBlankMeet { Apart, Follows, Leads };

// Whether the piece end at window index Hit, the piece starting at At,
// may be a separator inside a blank, so that FindTrailingBlanks must judge
// it. A quick look that may answer yes too often, never too seldom.
template <TBlankMeet Meet>
inline bool MayStandInBlank(const TSeparatorInBlanks& InBlanks, const TWindowView& View,
                            std::size_t At, std::size_t Hit) {
    if constexpr (Meet == TBlankMeet::Leads) {
        // The byte after a lead is a continuation byte, or lies past the
        // window.
        const auto Next = static_cast<unsigned char>(View.Bytes[Hit + 1]);
        if (View.Bytes[Hit] == View.Separator &&
            ((Next >= 0x80 && Next <= 0xBF) || Hit + 1 >= View.Size)) {
            return true;
        }
    }
    return Hit > At && InBlanks.Follows[static_cast<unsigned char>(View.Bytes[Hit - 1])];
}

// The pieces of a line from window index At on that need nothing but their
// value handed over: each ends inside the window, cannot stand in a blank,
// and is empty or starts and ends with visible ASCII (no quote at its
// start). These are most pieces by far, taken here in a loop whose little
// state stays in registers, up to and including the piece that the line's
// end ends; Ended is then set. Stops in front of any other piece end, which
// the whole scan takes: the window's end, a piece to trim or unquote, a
// separator that may stand in a blank. Returns the last piece end taken.
// The separator must be one that separates.
template <TBlankMeet Meet, typename TStep, typename TSink>
inline std::size_t TakePlainPieces(TWindowView& View, const TSeparatorInBlanks& InBlanks,
                                   std::size_t& At, std::size_t& Column, std::size_t& PendingBlank,
                                   TSink& Sink, bool& Ended) {
    std::size_t Here = At;
    std::size_t Taken = Column;
    std::size_t Blanks = PendingBlank;
    std::size_t Hit = 0;
    for (;;) {
        Hit = TakePieceEnd<TStep>(View);
        if (Hit == View.Size) {
            break;
        }
        if constexpr (Meet != TBlankMeet::Apart) {
            if (MayStandInBlank<Meet>(InBlanks, View, Here, Hit)) {
                break;
            }
        }
        if (Hit == Here) {
            ++Blanks;
        } else if (HasPlainEdges(View.Bytes[Here], View.Bytes[Hit - 1])) {
            Taken += Blanks;
            Blanks = 0;
            Sink.TakeValue(Taken, std::string_view(View.Bytes + Here, Hit - Here));
            ++Taken;
        } else {
            break;
        }
        if (View.Bytes[Hit] != View.Separator) {
            Ended = true;
            break;
        }
        Here = Hit + 1;
    }
    At = Here;
    Column = Taken;
    PendingBlank = Blanks;
    return Hit;
}

// Finds where the scan of [From, To) begins: From itself when AtLineStart,
// else the first line start in it. False when no line starts there, or
// none is wanted; Result then says where the scan ends.
bool FindFirstLine(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                   std::uint64_t MaxRecords, std::uint64_t& Pos, TScanResult& Result);

// The scan of ScanLines from the line start Pos on.
//
// The loop over lines and pieces stays one function, with its slow ways
// (a long piece, blanks around a separator inside one) called out, so that
// its state stays in registers: this is the hottest code of the program.
// It comes in a kind for each way the separator meets the blanks, so that
// the look at blanks around a separator costs the common kind nothing.
template <TBlankMeet Meet, typename TStep, typename TSink>
TScanResult ScanLinesFrom(TLineScanner& Scanner, std::uint64_t Pos, std::uint64_t To,
                          std::uint64_t MaxRecords, TSink& Sink, TScanResult Result) {
    To = To < Scanner.Limit ? To : Scanner.Limit;
    const char Separator = Scanner.Separator;
    // A separator that is also a line end never separates.
    const bool Separates = Separator != '\n' && Separator != '\r' && Separator != CtrlZ;
    const TSeparatorInBlanks& InBlanksOf = Scanner.InBlanks;
    TWindowView View;
    std::size_t At = ViewAt<TStep>(Scanner, Pos, View);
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
        if constexpr (Meet != TBlankMeet::Apart) {
            // Most lines start with a character that cannot be blank.
            if ((PlainEdge[static_cast<unsigned char>(View.Bytes[At])] & PlainStart) == 0) {
                const std::uint64_t LineStart = View.Start + At;
                const std::uint64_t First = SkipOpeningBlanks(Scanner, LineStart);
                if (First != LineStart) {
                    At = ViewAt<TStep>(Scanner, First, View);
                }
            }
        }
        for (;;) {
            bool PlainEnded = false;
            const std::size_t Hit =
                Separates ? TakePlainPieces<Meet, TStep>(View, InBlanksOf, At, Column, PendingBlank,
                                                         Sink, PlainEnded)
                          : TakePieceEnd<TStep>(View);
            if (PlainEnded) {
                // The line's last piece is taken, and Hit is its line end.
                At = Hit + 1;
                if (View.Bytes[Hit] == CtrlZ) {
                    Result.CtrlZAt = View.Start + Hit;
                    At = Hit;
                    Ended = true;
                }
                break;
            }
            std::size_t End = Hit;
            if (Hit == View.Size && !View.AtLimit) {
                if (At > 0) {
                    // The piece goes on past the window: look again from its start.
                    FillWindow(Scanner, View.Start + At);
                    At = 0;
                    ViewWindow<TStep>(Scanner, At, View);
                    continue;
                }
                const TLongValue Long = TakeLongValue(Scanner, View.Start);
                TakePiece(Long.Value, Long.Blank);
                ReleaseLongValue(Scanner);
                End = ViewPieceEnd<TStep>(Scanner, Long.End, View);
            } else {
                bool Taken = false;
                if constexpr (Meet != TBlankMeet::Apart) {
                    if (MayStandInBlank<Meet>(InBlanksOf, View, At, Hit)) {
                        const TTrailingBlanks Trailing =
                            FindTrailingBlanks(Scanner, View.Start + At, View.Start + Hit);
                        if (Trailing.Start != NoPosition) {
                            // The piece ends where only blanks begin, and
                            // so does the line.
                            bool Blank = true;
                            const std::string_view Value = CleanPiece(
                                std::string_view(
                                    View.Bytes + At,
                                    static_cast<std::size_t>(Trailing.Start - View.Start) - At),
                                Scanner.Unquoted.get(), Blank);
                            TakePiece(Value, Blank);
                            End = ViewPieceEnd<TStep>(Scanner, Trailing.LineEnd, View);
                            Taken = true;
                        }
                    }
                }
                if (!Taken) {
                    bool Blank = true;
                    const std::string_view Value = CleanPiece(
                        std::string_view(View.Bytes + At, Hit - At), Scanner.Unquoted.get(), Blank);
                    TakePiece(Value, Blank);
                }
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
// Scans the lines that start in [From, To), each to its end wherever that
// is, stopping after MaxRecords records, at the limit or at a Ctrl-Z.
// AtLineStart says From is known to start a line (the input's start, or the
// end of a line taken before); otherwise the first line start is searched.
// TStep is the block step (bytes/ByteScan.h).
template <typename TSink, typename TStep = TBaselineStep>
TScanResult ScanLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                      std::uint64_t MaxRecords, TSink& Sink, TStep = {}) {
    TScanResult Result;
    std::uint64_t Pos = From;
    if (!FindFirstLine(Scanner, From, To, AtLineStart, MaxRecords, Pos, Result)) {
        return Result;
    }
    if (Scanner.InBlanks.Leads) {
        return ScanLinesFrom<TBlankMeet::Leads, TStep>(Scanner, Pos, To, MaxRecords, Sink, Result);
    }
    if (Scanner.InBlanks.Inside) {
        return ScanLinesFrom<TBlankMeet::Follows, TStep>(Scanner, Pos, To, MaxRecords, Sink,
                                                         Result);
    }
    return ScanLinesFrom<TBlankMeet::Apart, TStep>(Scanner, Pos, To, MaxRecords, Sink, Result);
}
} // namespace kolvanta
