// The plain pieces of the scan of lines (table/LineScanner.h), the
// hottest code of the program: pieces that need nothing but their value
// handed over, and the lines made of them, taken in a loop of their own
// whose little state stays in registers, compiled for the block step.
// What a sink hands the loop is its cursor (PlainPieceCursor,
// table/ScanSink.h). Only the scan loop uses this header.
#pragma once
#include "bytes/ByteScan.h"
#include "table/BlanksAroundSeparator.h"
#include "table/LineStart.h"
#include "table/ScanSink.h"
#include "table/ScanWindow.h"
#include "table/ValueCleaner.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta::detail {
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
    // The comment byte (table/LineStart.h), or NoComment.
    unsigned Comment;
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
    // Lines begin before this, if at all: before the scan's end, and, as
    // every record ends a line of at least its line end's byte, before the
    // byte that as many records as may still be ended would reach, so that
    // the loop never ends more records than that and counts them only. It
    // may stop before the last record it may end: the whole scan then
    // comes back here at the next line.
    const std::size_t ToScanEnd =
        Scan.To <= ViewOf.Start ? 0
                                : static_cast<std::size_t>(
                                      std::min<std::uint64_t>(Scan.To - ViewOf.Start, ViewOf.Size));
    const std::uint64_t MayEnd = Records < Scan.MaxRecords ? Scan.MaxRecords - Records : 0;
    const std::size_t LinesEnd =
        ToScanEnd > At && ToScanEnd - At > MayEnd ? At + MayEnd : ToScanEnd;
    // The loop stops after a line that ends here or further on, where no
    // line is to begin after it.
    const char* const LastLineEnd = Bytes + (LinesEnd == 0 ? 0 : LinesEnd - 1);
    const char* Block = Bytes + ViewOf.BlockBase;
    std::uint64_t Ends = ViewOf.Ends;
    const char* Here = Bytes + At;
    const char* Hit = WindowEnd;
    // The line's pieces so far (Next, the column of the next piece) and
    // its values up to the last that is not empty (Taken): a value makes
    // them the same, an empty piece counts in Next alone.
    std::size_t Next = Column + PendingBlank;
    std::size_t Taken = Column;
    std::uint64_t Count = Records;
    TPlainEnd Ending = TPlainEnd::Piece;
    auto Cursor = PlainCursor(Sink);
    // One way round a piece, closed by taking its end off the block's bits:
    // the next end is in the same block but at one piece in eight or so,
    // and only then is the next block looked up. Every way out of the loop
    // but the window's end leaves it before the piece's end is taken off,
    // which the way out does.
    Ends = FindPieceEnds<TStep>(Block, Ends, WindowEnd, Separator);
    while (Ends != 0) {
        Hit = Block + std::countr_zero(Ends);
        if constexpr (Meet != TBlankMeet::Apart) {
            if (MayStandInBlank<Meet>(Scan.InBlanks, ViewOf, static_cast<std::size_t>(Here - Bytes),
                                      static_cast<std::size_t>(Hit - Bytes))) {
                break;
            }
        }
        if (Hit == Here) {
            ++Next;
        } else if (HasPlainEdges(*Here, Hit[-1]) &&
                   Cursor.TakeValue(Next,
                                    std::string_view(Here, static_cast<std::size_t>(Hit - Here)))) {
            ++Next;
            Taken = Next;
        } else {
            break;
        }
        const char Byte = *Hit;
        if (Byte != Separator) [[unlikely]] {
            // The line ends at Hit.
            Ending = TPlainEnd::Line;
            if (Byte == CtrlZ) {
                break;
            }
            const std::size_t Values =
                Taken == Next ? Next : RecordValues(BlankSeparator, Taken, Next - Taken);
            if (Values > 0) {
                if (!Cursor.EndRecord(Values)) {
                    break;
                }
                ++Count;
            }
            Ending = TPlainEnd::Lines;
            Next = 0;
            Taken = 0;
            if (Hit >= LastLineEnd) {
                Here = Hit + 1;
                break;
            }
            if constexpr (Meet == TBlankMeet::ApartAtLineStarts) {
                if (IsCommentLine(Scan.Comment, Hit[1])) {
                    Here = Hit + 1;
                    break;
                }
            } else if constexpr (Meet != TBlankMeet::Apart) {
                if (!HasPlainStart(Hit[1]) || IsCommentLine(Scan.Comment, Hit[1])) {
                    Here = Hit + 1;
                    break;
                }
            }
            Ending = TPlainEnd::Piece;
        }
        Here = Hit + 1;
        Ends &= Ends - 1;
        if (Ends == 0) [[unlikely]] {
            Ends = FindPieceEnds<TStep>(Block, Ends, WindowEnd, Separator);
            Hit = WindowEnd;
        }
    }
    Ends &= Ends - 1;
    Cursor.Close();
    ViewOf.BlockBase = static_cast<std::size_t>(Block - Bytes);
    ViewOf.Ends = Ends;
    At = static_cast<std::size_t>(Here - Bytes);
    Column = Taken;
    PendingBlank = Next - Taken;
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
} // namespace kolvanta::detail
