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
// passes' sinks. The rest of this header and table/PlainPieces.h, in
// namespace detail, are the scan loop, which must be seen where ScanLines
// is instantiated.
#pragma once
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "table/BlanksAroundSeparator.h"
#include "table/LineStart.h"
#include "table/LongPiece.h"
#include "table/LongValueText.h"
#include "table/PlainPieces.h"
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
// reading quotes as Quoting says and leaving out the lines that begin with
// Comment; false when its memory is refused.
[[nodiscard]] bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source,
                                  std::uint64_t Limit, char Separator, std::size_t Capacity,
                                  TQuoting Quoting = TQuoting::Framing,
                                  unsigned Comment = NoComment);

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

// The values of the line being scanned: those taken so far, and blank
// pieces after them whose fate the line's end decides.
struct TLineValues {
    std::size_t Column = 0;
    std::size_t PendingBlank = 0;
};

// A piece's value goes to the sink, or the piece waits as blank.
template <ScanSink TSink>
[[gnu::always_inline]] inline void TakePiece(TLineValues& Line, std::string_view Value, bool Blank,
                                             TSink& Sink) {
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

// Where the line from window index At begins after its opening blanks,
// the window moved there when they fill it.
template <BlockStep TStep>
[[gnu::always_inline]] inline std::size_t SkipLineStartBlanks(TLineScanner& Scanner,
                                                              TWindowView& View, std::size_t At) {
    // Most lines start with a character that cannot be blank.
    if (HasPlainStart(View.Bytes[At])) {
        return At;
    }
    const std::uint64_t LineStart = View.Start + At;
    const std::uint64_t First = SkipOpeningBlanks(Scanner, LineStart);
    return First == LineStart ? At : ViewAt<TStep>(Scanner, First, View);
}

// A piece in the window from At to its end at Hit that the plain pieces'
// loop left: trimmed and freed of its quotes into its value. Where its
// separator may stand in a blank that only blanks follow up to the line's
// end, the piece ends where they begin, and so does the line. Returns the
// window index of the piece's end.
template <TBlankMeet Meet, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline std::size_t TakeGeneralPiece(TLineScanner& Scanner, TWindowView& View,
                                                           std::size_t At, std::size_t Hit,
                                                           TLineValues& Line, TSink& Sink) {
    bool Blank = true;
    if constexpr (Meet != TBlankMeet::Apart) {
        if (MayStandInBlank<Meet>(Scanner.InBlanks, View, At, Hit)) {
            const TTrailingBlanks Trailing =
                FindTrailingBlanks(Scanner, View.Start + At, View.Start + Hit);
            if (Trailing.Start != NoPosition) {
                const auto Size = static_cast<std::size_t>(Trailing.Start - View.Start) - At;
                const std::string_view Value = CleanPiece(std::string_view(View.Bytes + At, Size),
                                                          UnquotedRoom(Scanner).Bytes, Blank);
                TakePiece(Line, Value, Blank, Sink);
                return ViewPieceEnd<TStep>(Scanner, Trailing.LineEnd, View);
            }
        }
    }
    const std::string_view Value =
        CleanPiece(std::string_view(View.Bytes + At, Hit - At), UnquotedRoom(Scanner).Bytes, Blank);
    TakePiece(Line, Value, Blank, Sink);
    return Hit;
}

// TakeSlowPiece's answer when it moved the window to the piece's start, to
// look at the piece again.
inline constexpr std::size_t LookAgain = ~std::size_t{0};

// A piece from window index At that the plain pieces' loop left, its end
// at Hit, the window's size when the window holds none: a quoted value
// kept whole (Quoting Csv), a piece longer than the window, or a general
// piece. Returns the window index of the piece's end, or LookAgain.
template <TBlankMeet Meet, TQuoting Quoting, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline std::size_t
TakeSlowPiece(TLineScanner& Scanner, TWindowView& View, std::size_t& At, std::size_t Hit,
              TLineValues& Line, TSink& Sink, TScanResult& Result) {
    if constexpr (Quoting == TQuoting::Csv) {
        // A piece whose first byte after its blanks is a quote runs to its
        // closing quote, which the window may not hold; its value is handed
        // over already.
        const TQuotedPiece Quoted = TakeQuotedPiece(Scanner, View.Start + At, View.Start + Hit,
                                                    Line.Column + Line.PendingBlank, Sink);
        if (Quoted.End != NoPosition) {
            TakePiece(Line, std::string_view(), false, Sink);
            if (Quoted.OpenQuoteAt != NoPosition) {
                Result.OpenQuoteAt = Quoted.OpenQuoteAt;
            }
            return ViewPieceEnd<TStep>(Scanner, Quoted.End, View);
        }
    }
    if (Hit != View.Size || View.AtLimit) {
        return TakeGeneralPiece<Meet, TStep>(Scanner, View, At, Hit, Line, Sink);
    }
    if (At > 0) {
        // The piece goes on past the window: look again from its start.
        FillWindow(Scanner, View.Start + At);
        At = 0;
        ViewWindow<TStep>(Scanner, At, View);
        return LookAgain;
    }
    // Its value, if any, is handed over already: the piece only counts here.
    const TLongValue Long =
        TakeLongPiece(Scanner, View.Start, Line.Column + Line.PendingBlank, Sink);
    TakePiece(Line, std::string_view(), Long.Blank, Sink);
    return ViewPieceEnd<TStep>(Scanner, Long.End, View);
}

// Past the end of a piece at window index End: true when a separator
// ends it and the line goes on at At. Otherwise the line ends, and At is
// where the next one starts, or where the input ends (Ended): at the
// window's end, which is then the input's, or at a Ctrl-Z.
[[gnu::always_inline]] inline bool PassPieceEnd(const TWindowView& View, std::size_t End,
                                                bool Separates, std::size_t& At, bool& Ended,
                                                TScanResult& Result) {
    if (End == View.Size) {
        At = End;
        Ended = true;
        return false;
    }
    At = End + 1;
    const char Byte = View.Bytes[End];
    if (Byte == View.Separator && Separates) {
        return true;
    }
    if (Byte == CtrlZ) {
        Result.CtrlZAt = View.Start + End;
        At = End;
        Ended = true;
    }
    return false;
}

// The scan of ScanLines from the line start Pos on.
//
// The loop over lines and pieces stays one function, with its slow ways
// (TakeSlowPiece: a quoted value, a long piece, a piece to trim or unquote,
// blanks around a separator inside one) beside it. The plain pieces, the
// hottest code of the program, and the lines made of them it leaves to
// TakePlainPieces, whose loop has the registers to itself. It comes in a
// kind for each way the separator meets the blanks, so that the look at
// blanks around a separator costs the common kind nothing, and in a kind
// for quoted values kept whole (Quoting Csv), whose look at a piece's first
// byte the framing kind never makes.
//
// It and its parts are always inlined into its caller: each pass calls it
// from a function compiled for its block step, and a copy of it left out of
// line is compiled for the baseline target, where the AVX2 step's block
// test is a call of its own (4 to 5 % more instructions measured).
template <TBlankMeet Meet, TQuoting Quoting, BlockStep TStep, ScanSink TSink>
[[gnu::always_inline]] inline TScanResult ScanLinesFrom(TLineScanner& Scanner, std::uint64_t Pos,
                                                        std::uint64_t To, std::uint64_t MaxRecords,
                                                        TSink& Sink, TScanResult Result) {
    To = To < Scanner.Limit ? To : Scanner.Limit;
    // A separator that is also a line end never separates.
    const bool Separates = !IsLineEnd(Scanner.Separator);
    const TPlainScan PlainScan{Scanner.InBlanks, Scanner.BlankSeparator, To, MaxRecords,
                               Scanner.Comment};
    TWindowView View;
    std::size_t At = ViewAt<TStep>(Scanner, Pos, View);
    bool Ended = false;
    for (;;) {
        TLineValues Line;
        // A comment line is passed over whole, as a blank line is.
        bool Comment = false;
        if constexpr (Meet != TBlankMeet::Apart) {
            Comment =
                View.Start + At < Scanner.Limit && IsCommentLine(Scanner.Comment, View.Bytes[At]);
            if (Comment) {
                const std::uint64_t Next =
                    SkipCommentLine(Scanner, View.Start + At, Result.CtrlZAt);
                Ended = Result.CtrlZAt != NoPosition;
                At = ViewAt<TStep>(Scanner, Next, View);
            }
        }
        // Where the line's opening blanks end, when they were passed over:
        // its start was looked at before them.
        std::uint64_t BlanksEnd = NoPosition;
        if constexpr (Meet == TBlankMeet::Follows || Meet == TBlankMeet::Leads) {
            if (!Comment) {
                const std::uint64_t LineStart = View.Start + At;
                At = SkipLineStartBlanks<TStep>(Scanner, View, At);
                if (View.Start + At != LineStart) {
                    BlanksEnd = View.Start + At;
                }
            }
        }
        bool LinesTaken = false;
        while (!Comment) {
            TPlainEnd Plain = TPlainEnd::Piece;
            const std::size_t Hit =
                Separates
                    ? TakePlainPieces<Meet, TStep>(View, PlainScan, At, Line.Column,
                                                   Line.PendingBlank, Result.Records, Sink, Plain)
                    : TakePieceEnd<TStep>(View);
            // After whole lines their records are ended, and At is the next
            // line's start; after a line's last piece Hit is its line end.
            LinesTaken = Plain == TPlainEnd::Lines;
            if (LinesTaken) {
                break;
            }
            const std::size_t End = Plain == TPlainEnd::Line
                                        ? Hit
                                        : TakeSlowPiece<Meet, Quoting, TStep>(
                                              Scanner, View, At, Hit, Line, Sink, Result);
            if (End == LookAgain) {
                if constexpr (Meet != TBlankMeet::Apart) {
                    // The window now begins at the piece. Nothing of the line
                    // is taken and no blanks passed over: the line begins
                    // here, and its first byte is looked at as every line's.
                    if (Scanner.Comment != NoComment && Line.Column == 0 &&
                        Line.PendingBlank == 0 && View.Start + At != BlanksEnd) {
                        break;
                    }
                }
                continue;
            }
            if (!PassPieceEnd(View, End, Separates, At, Ended, Result)) {
                break;
            }
        }
        const std::size_t Values =
            RecordValues(Scanner.BlankSeparator, Line.Column, Line.PendingBlank);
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
    if (Scanner.Comment != NoComment) {
        return ScanLinesFrom<TBlankMeet::ApartAtLineStarts, TQuoting::Csv, TStep>(
            Scanner, Pos, To, MaxRecords, Sink, Result);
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
    if (Scanner.Comment != NoComment) {
        return detail::ScanLinesFrom<TBlankMeet::ApartAtLineStarts, TQuoting::Framing, TStep>(
            Scanner, Pos, To, MaxRecords, Sink, Result);
    }
    return detail::ScanLinesFrom<TBlankMeet::Apart, TQuoting::Framing, TStep>(
        Scanner, Pos, To, MaxRecords, Sink, Result);
}

// ScanLines over [From, To), every record up to the end: the body of the
// scans that units of their own compile for every block step
// (convert/ScreenScans, convert/KindScans).
template <typename TStep, typename TSink>
[[gnu::always_inline]] inline TScanResult ScanLinesToEnd(TLineScanner& Scanner, std::uint64_t From,
                                                         std::uint64_t To, bool AtLineStart,
                                                         TSink& Sink) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, TStep{});
}
} // namespace kolvanta
