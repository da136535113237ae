/*
 * Writes blanks and value bytes in as many pieces as the buffer needs, handing it on whenever it
 * is full. A long value is placed first, then the blanks before it and its bytes follow in order.
 * Used and LineStart count bytes while LineDone counts terminal columns, so the two must not be
 * mixed.
 */
#include "output/ScreenLineFormatter.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
namespace {
// Makes room in a full buffer: the whole lines in it go out and the line
// begun moves to the front, or, when the line fills the buffer alone, what
// it has so far goes out.
void HandOnFullBuffer(TScreenLineFormatter& Screen) {
    if (Screen.LineStart == 0) {
        FlushScreenFormatter(Screen);
        return;
    }
    Screen.Output->TakeLines(Screen.Buffer, Screen.LineStart);
    const std::size_t Begun = Screen.Used - Screen.LineStart;
    // The ranges may overlap: with LineStart 40 and Used 100, bytes 40 to 99 move to 0 to 59, and
    // 40 bytes come free.
    std::memmove(Screen.Buffer, Screen.Buffer + Screen.LineStart, Begun);
    Screen.Used = Begun;
    Screen.LineStart = 0;
}

// The width of a long value, read to its end from where Text stands.
std::uint64_t LongValueWidth(TLongValueText Text) {
    // Text is a copy, so the caller can still read its own from the same place when it writes the
    // value.
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        CountPieceWidth(Counter, Piece);
    }
    return FinishWidth(Counter);
}
} // namespace

void PutScreenBlanks(TScreenLineFormatter& Screen, std::uint64_t Count) {
    while (Count > 0) {
        if (Screen.Used == Screen.Capacity) {
            HandOnFullBuffer(Screen);
        }
        const auto Piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(Count, Screen.Capacity - Screen.Used));
        std::memset(Screen.Buffer + Screen.Used, ' ', Piece);
        Screen.Used += Piece;
        Count -= Piece;
    }
}

void PutScreenBytes(TScreenLineFormatter& Screen, const char* Bytes, std::size_t Size) {
    while (Size > 0) {
        if (Screen.Used == Screen.Capacity) {
            HandOnFullBuffer(Screen);
        }
        const std::size_t Piece = std::min(Size, Screen.Capacity - Screen.Used);
        std::memcpy(Screen.Buffer + Screen.Used, Bytes, Piece);
        Screen.Used += Piece;
        Bytes += Piece;
        Size -= Piece;
    }
}

void FlushScreenFormatter(TScreenLineFormatter& Screen) {
    if (Screen.Used > 0) {
        Screen.Output->TakeLines(Screen.Buffer, Screen.Used);
        Screen.Used = 0;
    }
    Screen.LineStart = 0;
}

void TScreenLineFormatter::TakeLongValue(std::size_t ValueColumn, TLongValueText& Text) {
    if (ValueColumn >= ColumnCount) {
        ThrowChanged();
    }
    const std::uint64_t CellEnd = CellOffset(Cells[ValueColumn + 1]) - ColumnGapSize;
    std::uint64_t At = CellOffset(Cells[ValueColumn]);
    const bool Numeric = (Cells[ValueColumn] & NumericColumn) != 0;
    const std::uint64_t Placed = Numeric ? LongValueWidth(Text) : 0;
    if (Numeric && !PlaceValue(Cells, ValueColumn, Placed, At)) {
        ThrowChanged();
    }
    PutScreenBlanks(*this, At - LineDone);
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        CountPieceWidth(Counter, Piece);
        // Checked before the piece goes out. A character cut at the piece's end may not be counted
        // yet, so the check after the loop is needed too.
        if (Counter.Width > CellEnd - At) {
            ThrowChanged();
        }
        PutScreenBytes(*this, Piece.data(), Piece.size());
    }
    const std::uint64_t Width = FinishWidth(Counter);
    // A numeric value was placed by the width of its first reading; a different one now would end
    // beside the cell's edge.
    if (Width > CellEnd - At || (Numeric && Width != Placed)) {
        ThrowChanged();
    }
    // The blanks after a text value are left to the next value or to EndRecord, which fill up from
    // LineDone.
    LineDone = At + Width;
}
} // namespace kolvanta
