/*
 * Lays the values of each record out as one padded line in a single buffer and hands the buffer's
 * bytes to Output. A formatter needs ReserveFormatter and StartFormatter first, then values with
 * rising columns, then EndRecord. StartLine picks one of two ways for the line: with WholeLine
 * set, values are copied into blanks already laid; otherwise PutBlanks and PutBytes append to the
 * buffer, with LineDone as the position in the line. EndRecord leaves finished lines waiting, so
 * the last ones go out only with a FlushFormatter.
 */
#include "output/LineFormatter.h"

#include "bytes/ByteScan.h"
#include "textfile/TextStream.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
const char ThirtyTwoBlanks[PlainValuePadding] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

void ThrowChanged() {
    throw TIoFailure{TextResult::InvalidInput};
}

void PutBlanks(TLineFormatter& Formatter, std::uint64_t Count) {
    // Count may exceed the whole buffer. The capacity is never zero once reserved, so each round
    // after a flush has room and the loop ends.
    while (Count > 0) {
        if (Formatter.Used == Formatter.Capacity) {
            FlushFormatter(Formatter);
        }
        const auto Piece = static_cast<std::size_t>(
            std::min<std::uint64_t>(Count, Formatter.Capacity - Formatter.Used));
        std::memset(Formatter.Buffer.get() + Formatter.Used, ' ', Piece);
        Formatter.Used += Piece;
        Count -= Piece;
    }
}

void PutBytes(TLineFormatter& Formatter, const char* Bytes, std::size_t Size) {
    // Most values fit in what is left of the buffer.
    if (Formatter.Capacity - Formatter.Used >= Size) {
        std::memcpy(Formatter.Buffer.get() + Formatter.Used, Bytes, Size);
        Formatter.Used += Size;
        return;
    }
    // With a capacity of 10, 8 bytes used and 15 to put, the pieces are 2, 10 and 3, with a flush
    // before the second and the third.
    while (Size > 0) {
        if (Formatter.Used == Formatter.Capacity) {
            FlushFormatter(Formatter);
        }
        const std::size_t Piece = std::min(Size, Formatter.Capacity - Formatter.Used);
        std::memcpy(Formatter.Buffer.get() + Formatter.Used, Bytes, Piece);
        Formatter.Used += Piece;
        Bytes += Piece;
        Size -= Piece;
    }
}

bool ReserveFormatter(TLineFormatter& Formatter, std::size_t Capacity) {
    // Room for a line break at least, so that a line always progresses.
    Capacity = std::max(Capacity, OutputLineBreak.size());
    if (Formatter.Capacity != Capacity) {
        Formatter.WholeLine = nullptr;
        // Zero until the new buffer is there: after a refusal the next call finds a different size
        // and tries again.
        Formatter.Capacity = 0;
        Formatter.Buffer = TryAllocateBlock(Capacity + BufferPadding);
        if (!Formatter.Buffer) {
            return false;
        }
        Formatter.Capacity = Capacity;
    }
    // Drops whatever still waits in the buffer, also when the buffer is kept, so flush before this
    // if those lines are wanted.
    Formatter.Used = 0;
    return true;
}

TShortPlaceList LinePlaces(const TCellStart* Cells, std::size_t ColumnCount, std::size_t Capacity) {
    // The same minimum as in ReserveFormatter, so that both judge by the same capacity whether a
    // line fits.
    Capacity = std::max(Capacity, OutputLineBreak.size());
    if (OutputLineLength(Cells, ColumnCount) > Capacity) {
        return TShortPlaceList();
    }
    static_assert(PlainValuePadding <= 255);
    return PlaceShortValues(Cells, ColumnCount, PlainValuePadding);
}

void StartFormatter(TLineFormatter& Formatter, const TCellStart* Cells, const TShortPlace* Places,
                    std::size_t ColumnCount, TLineOutput& Output) {
    Formatter.Cells = Cells;
    Formatter.Places = Places;
    Formatter.ColumnCount = ColumnCount;
    // The entry after the last column holds the offset where the line's body ends.
    Formatter.LineBody = CellOffset(Cells[ColumnCount]);
    Formatter.Used = 0;
    Formatter.Output = &Output;
    Formatter.InLine = false;
    Formatter.WholeLine = nullptr;
    Formatter.LineDone = 0;
}

bool PrepareFormatter(TLineFormatter& Formatter, const TCellStart* Cells, const TShortPlace* Places,
                      std::size_t ColumnCount, std::size_t Capacity, TLineOutput& Output) {
    if (!ReserveFormatter(Formatter, Capacity)) {
        return false;
    }
    StartFormatter(Formatter, Cells, Places, ColumnCount, Output);
    return true;
}

void FlushFormatter(TLineFormatter& Formatter) {
    // A whole line begun here holds nothing yet: the plain pieces' cursor
    // begins the next line when one ends, and no value comes between a
    // value of a whole line and its end that hands the buffer on. It is
    // begun again where the buffer starts anew.
    if (Formatter.WholeLine != nullptr) {
        Formatter.WholeLine = nullptr;
        Formatter.InLine = false;
    }
    if (Formatter.Used > 0) {
        Formatter.Output->TakeLines(Formatter.Buffer.get(), Formatter.Used);
        Formatter.Used = 0;
    }
}

void ReleaseFormatter(TLineFormatter& Formatter) {
    Formatter.WholeLine = nullptr;
    Formatter.Buffer.reset();
    Formatter.Capacity = 0;
    Formatter.Used = 0;
}

void PutLongPlainValue(char* Line, const TCellStart* Cells, std::size_t ValueColumn,
                       std::string_view Value) {
    PutPlainValueInLine(Line, Cells, ValueColumn, Value);
}

void StartLine(TLineFormatter& Formatter) {
    Formatter.InLine = true;
    const std::uint64_t Length = Formatter.LineBody + OutputLineBreak.size();
    const std::size_t Left = Formatter.Capacity - Formatter.Used;
    // Flushes only where that makes the line fit whole. With a capacity of 100 and 70 used, a line
    // of 40 flushes first; one of 150 never fits and starts in the 30 bytes left.
    if (Length > Left && Length <= Formatter.Capacity) {
        FlushFormatter(Formatter);
    }
    Formatter.WholeLine = BlankWholeLine(Formatter.Buffer.get(), Formatter.Capacity, Formatter.Used,
                                         Formatter.LineBody);
}

void TakeValueApart(TLineFormatter& Formatter, std::size_t ValueColumn, std::string_view Value) {
    if (ValueColumn >= Formatter.ColumnCount) {
        ThrowChanged();
    }
    if (!Formatter.InLine) {
        StartLine(Formatter);
    }
    if (Formatter.WholeLine != nullptr) {
        PutValueInLine(Formatter.WholeLine, Formatter.Cells, ValueColumn, Value);
        return;
    }
    std::uint64_t At = 0;
    if (!PlaceValue(Formatter.Cells, ValueColumn, Value.size(), At)) {
        ThrowChanged();
    }
    // Fills the rest of the cell before, the gap, columns passed over and any blanks in front of
    // the value: from LineDone 5 to At 12, 7 blanks. The difference is unsigned, so columns must
    // arrive in rising order.
    PutBlanks(Formatter, At - Formatter.LineDone);
    PutBytes(Formatter, Value.data(), Value.size());
    Formatter.LineDone = At + Value.size();
}

void TLineFormatter::TakeLongValue(std::size_t ValueColumn, TLongValueText& Text) {
    if (ValueColumn >= ColumnCount) {
        ThrowChanged();
    }
    if (!InLine) {
        StartLine(*this);
    }
    // A text cell's value begins at the cell, whatever its length; each
    // piece is checked against the cell's end before it is copied.
    const TCellStart Cell = Cells[ValueColumn];
    const std::uint64_t CellEnd = CellOffset(Cells[ValueColumn + 1]) - ColumnGapSize;
    std::uint64_t At = CellOffset(Cell);
    // A numeric value that is too wide fails here, before any of it is copied; a text value fails
    // only at the piece that crosses the cell's end.
    if ((Cell & NumericColumn) != 0 && !PlaceValue(Cells, ValueColumn, LongValueLength(Text), At)) {
        ThrowChanged();
    }
    if (WholeLine == nullptr) {
        PutBlanks(*this, At - LineDone);
    }
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        // Each piece that passes leaves At no further than CellEnd, so the unsigned difference
        // cannot wrap at the next one.
        if (Piece.size() > CellEnd - At) {
            ThrowChanged();
        }
        if (WholeLine != nullptr) {
            std::memcpy(WholeLine + At, Piece.data(), Piece.size());
        } else {
            PutBytes(*this, Piece.data(), Piece.size());
        }
        At += Piece.size();
    }
    if (WholeLine == nullptr) {
        LineDone = At;
    }
}

void TLineFormatter::EndRecord(std::size_t ValueCount) {
    if (ValueCount > ColumnCount) {
        ThrowChanged();
    }
    if (!InLine) {
        StartLine(*this);
    }
    // Whatever columns are left hold empty values, and the last gap.
    if (WholeLine != nullptr) {
        // Only now does Used take in the whole line; until then its bytes lie past Used, and a
        // flush would not hand them on.
        Used += EndWholeLine(WholeLine, LineBody);
    } else {
        PutBlanks(*this, LineBody - LineDone);
        PutBytes(*this, OutputLineBreak.data(), OutputLineBreak.size());
    }
    InLine = false;
    WholeLine = nullptr;
    LineDone = 0;
}
} // namespace kolvanta
