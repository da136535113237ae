// Finds the records of the input and their values in one streaming scan,
// without ever gathering a line or a value: the input is looked at through a
// window of bounded size that slides over it, and a value longer than the
// window is left in the input for the sink to read in pieces. Both passes of
// a conversion, over the whole input or one chunk of it, run this scan; what
// happens to the values is the caller's sink.
//
// The scan gives exactly the records of reading line by line, trimming each
// line, cutting it at the separator and trimming and unquoting each value.
// Most separators are no byte of any blank character, so the blanks trimmed
// from a line's ends are those trimmed from its first and last piece, and
// only which trailing pieces of blanks count as values is decided at the
// line's end. A separator byte that is part of a blank of two or three bytes
// (the A0 of a no-break space, say) could cut such a blank in two: then the
// line's blanks are looked at as characters (table/BlanksAroundSeparator.h).
// With quoted values kept whole (TQuoting::Csv), a piece that opens with a
// quote runs on to its closing quote, over separators and line ends, and a
// record may span several lines (table/QuotedScan.h); a scan that starts
// inside a chunk is then told where its first line starts.
//
// The scan is a template over the sink (ScanSink, table/ScanSink.h), so
// that handing over a value costs no call through a pointer.
//
// What other units use: the scanner (TLineScanner, table/ScanWindow.h, with
// NoPosition, SmallestWindow and ValuePadding), PrepareScanner, ScanLines
// with its TScanResult, and ReleaseScanner; and convert/QuotedScans, which
// compiles the quoted kinds of the loop (detail::ScanQuotedKinds) for the
// passes' sinks. The rest of this header, in namespace detail, is the scan
// loop, which must be seen where ScanLines is instantiated.
#pragma once
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "table/BlanksAroundSeparator.h"
#include "table/LongPiece.h"
#include "table/LongValueText.h"
#include "table/QuotedScan.h"
#include "table/ScanSink.h"
#include "table/ScanWindow.h"
#include "table/ValueCleaner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// Readies a scanner with a window of Capacity bytes (at least SmallestWindow),
// reading quotes as Quoting says; false when its memory is refused.
[[nodiscard]] bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source,
                                  std::uint64_t Limit, char Separator, std::size_t Capacity,
                                  TQuoting Quoting = TQuoting::Framing);

// Gives back all the memory the scanner holds: its window, its room for
// unquoted values and its bytes read beside the window. A scanner released
// is readied again by PrepareScanner.
void ReleaseScanner(TLineScanner& Scanner);

struct TScanResult {
    std::uint64_t Records = 0;
    // Where the scan stopped: after the last line it took.
    std::uint64_t End = 0;
    // A Ctrl-Z that ended the input, or NoPosition.
    std::uint64_t CtrlZAt = NoPosition;
    // The quote of a quoted value that the input's end left open, or
    // NoPosition (quoted values kept whole only).
    std::uint64_t OpenQuoteAt = NoPosition;
};

// Scans the lines that start in [From, To), each to its end wherever that
// is, stopping after MaxRecords records, at the limit or at a Ctrl-Z.
// AtLineStart says From is known to start a line (the input's start, or the
// end of a line taken before); otherwise the first line start is searched.
// TStep is the block step (bytes/ByteScan.h).
template <ScanSink TSink, BlockStep TStep = TBaselineStep>
TScanResult ScanLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                      std::uint64_t MaxRecords, TSink& Sink, TStep = {});

// How ScanLines works: the scan loop, which must be seen where ScanLines
// is instantiated.
namespace detail {

// Finds where the scan of [From, To) begins: From itself when AtLineStart,
// else the first line start in it. False when no line starts there, or
// none is wanted; Result then says where the scan ends.
bool FindFirstLine(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                   std::uint64_t MaxRecords, std::uint64_t& Pos, TScanResult& Result);

// The values of a line's record: its pieces up to the last that is not
// blank, Column of them with PendingBlank blank ones after them. A blank
// separator goes with the trailing blanks of the line, and so do all blank
// pieces at its end; otherwise only a separator at the very end adds no
// empty value.
inline std::size_t RecordValues(bool BlankSeparator, std::size_t Column, std::size_t PendingBlank) {
    return BlankSeparator || PendingBlank == 0 ? Column : Column + PendingBlank - 1;
}

// What TakePlainPieces hands values and record ends to: the sink's own
// cursor (PlainPieceCursor, table/ScanSink.h), or for a sink without one
// a cursor that takes all through the sink's members.
template <ScanSink TSink> struct TSinkCursor {
    TSink& Sink;
    bool TakeValue(std::size_t Column, std::string_view Value) {
        Sink.TakeValue(Column, Value);
        return true;
    }
    bool EndRecord(std::size_t ValueCount) {
        Sink.EndRecord(ValueCount);
        return true;
    }
    void Close() {}
};

template <ScanSink TSink> inline PlainPieceCursor auto PlainCursor(TSink& Sink) {
    if constexpr (LendsPlainCursor<TSink>) {
        return Sink.PlainCursor();
    } else {
        return TSinkCursor<TSink>{Sink};
    }
}

// How a run of plain pieces ended (TakePlainPieces).
enum class TPlainEnd {
    // In front of a piece that the whole scan must take.
    Piece,
    // With the last piece of a line taken; the line's record is not ended.
    Line,
    // After one or more whole lines, their records ended, at a line start.
    Lines,
};

// What a run of plain pieces needs to know of the scan besides the window:
// where no more lines are to begin, and the separator's blanks.
struct TPlainScan {
    const TSeparatorInBlanks& InBlanks;
    bool BlankSeparator;
    // Input offset from which no line is to be taken, and the records that
    // may be taken at most in all.
    std::uint64_t To;
    std::uint64_t MaxRecords;
};

// The pieces of a line from window index At on that need nothing but their
// value handed over: each ends inside the window, cannot stand in a blank,
// and is empty or has plain edges (HasPlainEdges). These are most pieces
// by far, taken here in a loop whose little state stays in registers,
// together with the records of the lines they make up, line after line.
// Stops (TPlainEnd) in front of any other piece end, which the whole scan
// takes: the window's end, a piece to trim or unquote, a separator that may
// stand in a blank, a value or record end the cursor refuses; after a line
// that a Ctrl-Z ends or whose record the cursor will not end; or at a line
// start where the scan is to end or that needs a look at its blanks.
// Returns the last piece end taken, the line end of the last line taken
// when it stopped after a line. Records counts the records ended.
// The separator must be one that separates.
template <TBlankMeet Meet, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline std::size_t
TakePlainPiecesIn(TWindowView& ViewOf, const TPlainScan& Scan, std::size_t& At, std::size_t& Column,
                  std::size_t& PendingBlank, std::uint64_t& Records, TSink& Sink, TPlainEnd& End) {
    // The loop walks pointers, not window indexes: one register less for
    // the window's start, which only the way out needs.
    const char* const Bytes = ViewOf.Bytes;
    const char* const WindowEnd = Bytes + ViewOf.Size;
    const char Separator = ViewOf.Separator;
    const bool BlankSeparator = Scan.BlankSeparator;
    const std::uint64_t MaxRecords = Scan.MaxRecords;
    // Lines begin before this, if at all.
    const char* const LinesEnd =
        Bytes + (Scan.To <= ViewOf.Start ? 0
                                         : static_cast<std::size_t>(std::min<std::uint64_t>(
                                               Scan.To - ViewOf.Start, ViewOf.Size)));
    const char* Block = Bytes + ViewOf.BlockBase;
    std::uint64_t Ends = ViewOf.Ends;
    const char* Here = Bytes + At;
    const char* Hit = WindowEnd;
    std::size_t Taken = Column;
    std::size_t Blanks = PendingBlank;
    std::uint64_t Count = Records;
    TPlainEnd Ending = TPlainEnd::Piece;
    auto Cursor = PlainCursor(Sink);
    for (;;) {
        Ends = FindPieceEnds<TStep>(Block, Ends, WindowEnd, Separator);
        if (Ends == 0) {
            Hit = WindowEnd;
            break;
        }
        Hit = TakeFirstEnd(Block, Ends);
        if constexpr (Meet != TBlankMeet::Apart) {
            if (MayStandInBlank<Meet>(Scan.InBlanks, ViewOf, static_cast<std::size_t>(Here - Bytes),
                                      static_cast<std::size_t>(Hit - Bytes))) {
                break;
            }
        }
        if (Hit == Here) {
            ++Blanks;
        } else if (HasPlainEdges(*Here, Hit[-1]) &&
                   Cursor.TakeValue(Taken + Blanks,
                                    std::string_view(Here, static_cast<std::size_t>(Hit - Here)))) {
            Taken += Blanks + 1;
            Blanks = 0;
        } else {
            break;
        }
        const char Byte = *Hit;
        if (Byte == Separator) {
            Here = Hit + 1;
            continue;
        }
        // The line ends at Hit.
        Ending = TPlainEnd::Line;
        if (Byte == CtrlZ) {
            break;
        }
        const std::size_t Values = RecordValues(BlankSeparator, Taken, Blanks);
        if (Values > 0) {
            if (!Cursor.EndRecord(Values)) {
                break;
            }
            ++Count;
        }
        Ending = TPlainEnd::Lines;
        Here = Hit + 1;
        Taken = 0;
        Blanks = 0;
        if (Here >= LinesEnd || Count >= MaxRecords) {
            break;
        }
        if constexpr (Meet != TBlankMeet::Apart) {
            if (!HasPlainStart(*Here)) {
                break;
            }
        }
        Ending = TPlainEnd::Piece;
    }
    Cursor.Close();
    ViewOf.BlockBase = static_cast<std::size_t>(Block - Bytes);
    ViewOf.Ends = Ends;
    At = static_cast<std::size_t>(Here - Bytes);
    Column = Taken;
    PendingBlank = Blanks;
    Records = Count;
    End = Ending;
    return static_cast<std::size_t>(Hit - Bytes);
}

// TakePlainPieces out of line, where no other state of the scan competes
// for registers, in a function compiled for the block step, so that the
// block test is inlined into the loop and nothing there is a call.
template <TBlankMeet Meet, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline std::size_t
TakePlainPieces(TWindowView& View, const TPlainScan& Scan, std::size_t& At, std::size_t& Column,
                std::size_t& PendingBlank, std::uint64_t& Records, TSink& Sink, TPlainEnd& End) {
    return TCompiledFor<TStep, &TakePlainPiecesIn<Meet, TStep, TSink>>::Call(
        View, Scan, At, Column, PendingBlank, Records, Sink, End);
}

// A piece longer than the window, from PieceStart, its value handed to the
// sink in Column unless the piece is blank or the value empty: out of the
// scan loop, which only counts the piece.
template <ScanSink TSink>
[[gnu::noinline]] TLongValue TakeLongPiece(TLineScanner& Scanner, std::uint64_t PieceStart,
                                           std::size_t Column, TSink& Sink) {
    TLongValue Long = TakeLongValue(Scanner, PieceStart);
    if (!Long.Blank && !IsEmptyLongValue(Long.Text)) {
        Sink.TakeLongValue(Column, Long.Text);
    }
    return Long;
}

// The scan of ScanLines from the line start Pos on.
//
// The loop over lines and pieces stays one function, with its slow ways
// (a long piece, blanks around a separator inside one) called out. The
// plain pieces, the hottest code of the program, and the lines made of
// them it leaves to TakePlainPieces, whose loop has the registers to
// itself. It comes in a kind for each way the separator meets the blanks, so that
// the look at blanks around a separator costs the common kind nothing, and
// in a kind for quoted values kept whole (Quoting Csv), whose look at a
// piece's first byte the framing kind never makes.
//
// It is always inlined into its caller: each pass calls it from a function
// compiled for its block step, and a copy of it left out of line is
// compiled for the baseline target, where the AVX2 step's block test is a
// call of its own (4 to 5 % more instructions measured).
template <TBlankMeet Meet, TQuoting Quoting, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline TScanResult ScanLinesFrom(TLineScanner& Scanner, std::uint64_t Pos,
                                                        std::uint64_t To, std::uint64_t MaxRecords,
                                                        TSink& Sink, TScanResult Result) {
    To = To < Scanner.Limit ? To : Scanner.Limit;
    const char Separator = Scanner.Separator;
    // A separator that is also a line end never separates.
    const bool Separates = !IsLineEnd(Separator);
    const TSeparatorInBlanks& InBlanksOf = Scanner.InBlanks;
    const TPlainScan PlainScan{InBlanksOf, Scanner.BlankSeparator, To, MaxRecords};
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
            if (!HasPlainStart(View.Bytes[At])) {
                const std::uint64_t LineStart = View.Start + At;
                const std::uint64_t First = SkipOpeningBlanks(Scanner, LineStart);
                if (First != LineStart) {
                    At = ViewAt<TStep>(Scanner, First, View);
                }
            }
        }
        bool LinesTaken = false;
        for (;;) {
            TPlainEnd Plain = TPlainEnd::Piece;
            const std::size_t Hit =
                Separates ? TakePlainPieces<Meet, TStep>(View, PlainScan, At, Column, PendingBlank,
                                                         Result.Records, Sink, Plain)
                          : TakePieceEnd<TStep>(View);
            if (Plain == TPlainEnd::Lines) {
                // Their records are ended, and At is the next line's start.
                LinesTaken = true;
                break;
            }
            if (Plain == TPlainEnd::Line) {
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
            bool QuotedTaken = false;
            if constexpr (Quoting == TQuoting::Csv) {
                // A piece whose first byte after its blanks is a quote runs
                // to its closing quote, which the window may not hold.
                const TQuotedPiece Quoted = TakeQuotedPiece(
                    Scanner, View.Start + At, View.Start + Hit, Column + PendingBlank, Sink);
                if (Quoted.End != NoPosition) {
                    TakePiece(std::string_view(), false);
                    if (Quoted.OpenQuoteAt != NoPosition) {
                        Result.OpenQuoteAt = Quoted.OpenQuoteAt;
                    }
                    End = ViewPieceEnd<TStep>(Scanner, Quoted.End, View);
                    QuotedTaken = true;
                }
            }
            if (QuotedTaken) {
                // Its value is handed over already, and End is its end.
            } else if (Hit == View.Size && !View.AtLimit) {
                if (At > 0) {
                    // The piece goes on past the window: look again from its start.
                    FillWindow(Scanner, View.Start + At);
                    At = 0;
                    ViewWindow<TStep>(Scanner, At, View);
                    continue;
                }
                // Its value, if any, is handed over already: the piece
                // only counts here.
                const TLongValue Long =
                    TakeLongPiece(Scanner, View.Start, Column + PendingBlank, Sink);
                TakePiece(std::string_view(), Long.Blank);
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
        const std::size_t Values = RecordValues(Scanner.BlankSeparator, Column, PendingBlank);
        if (!LinesTaken && Values > 0) {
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
// The quoted kinds of the scan loop, for the separator's blanks.
template <BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline TScanResult
ScanQuotedKinds(TLineScanner& Scanner, std::uint64_t Pos, std::uint64_t To,
                std::uint64_t MaxRecords, TSink& Sink, TScanResult Result) {
    if (Scanner.InBlanks.Leads) {
        return ScanLinesFrom<TBlankMeet::Leads, TQuoting::Csv, TStep>(Scanner, Pos, To, MaxRecords,
                                                                      Sink, Result);
    }
    if (Scanner.InBlanks.Inside) {
        return ScanLinesFrom<TBlankMeet::Follows, TQuoting::Csv, TStep>(Scanner, Pos, To,
                                                                        MaxRecords, Sink, Result);
    }
    return ScanLinesFrom<TBlankMeet::Apart, TQuoting::Csv, TStep>(Scanner, Pos, To, MaxRecords,
                                                                  Sink, Result);
}

// The quoted kinds out of the way of the framing kinds, which the callers
// of ScanLines inline as if there were no others, in a function compiled
// for the block step; the passes' sinks have them compiled in a unit of
// their own (convert/QuotedScans.h).
template <BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline TScanResult
ScanQuotedLines(TLineScanner& Scanner, std::uint64_t Pos, std::uint64_t To,
                std::uint64_t MaxRecords, TSink& Sink, TScanResult Result) {
    return TCompiledFor<TStep, &ScanQuotedKinds<TStep, TSink>>::Call(Scanner, Pos, To, MaxRecords,
                                                                     Sink, Result);
}

} // namespace detail

// Always inlined, as ScanLinesFrom is, into the pass's function for its
// block step.
template <ScanSink TSink, BlockStep TStep>
[[gnu::always_inline]] inline TScanResult ScanLines(TLineScanner& Scanner, std::uint64_t From,
                                                    std::uint64_t To, bool AtLineStart,
                                                    std::uint64_t MaxRecords, TSink& Sink, TStep) {
    TScanResult Result;
    std::uint64_t Pos = From;
    if (!detail::FindFirstLine(Scanner, From, To, AtLineStart, MaxRecords, Pos, Result)) {
        return Result;
    }
    if (Scanner.Quoting == TQuoting::Csv) {
        return detail::ScanQuotedLines<TStep>(Scanner, Pos, To, MaxRecords, Sink, Result);
    }
    if (Scanner.InBlanks.Leads) {
        return detail::ScanLinesFrom<TBlankMeet::Leads, TQuoting::Framing, TStep>(
            Scanner, Pos, To, MaxRecords, Sink, Result);
    }
    if (Scanner.InBlanks.Inside) {
        return detail::ScanLinesFrom<TBlankMeet::Follows, TQuoting::Framing, TStep>(
            Scanner, Pos, To, MaxRecords, Sink, Result);
    }
    return detail::ScanLinesFrom<TBlankMeet::Apart, TQuoting::Framing, TStep>(
        Scanner, Pos, To, MaxRecords, Sink, Result);
}
} // namespace kolvanta
