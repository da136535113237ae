#include "output/ScreenLineFormatter.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
namespace {
// Count blanks at Out, which has room for them and for BufferPadding bytes
// more.
void PutBlanksAt(char* Out, std::uint64_t Count) {
    if (Count <= ValuePadding) {
        std::memcpy(Out, SixteenBlanks, ValuePadding);
    } else {
        std::memset(Out, ' ', static_cast<std::size_t>(Count));
    }
}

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

// Begins a line: blanked whole in the buffer when it fits there, once what
// waits in the buffer has been handed on if need be; in pieces otherwise.
void StartScreenLine(TScreenLineFormatter& Screen) {
    Screen.InLine = true;
    const std::uint64_t Length = Screen.LineBody + OutputLineBreak.size();
    if (Length > Screen.Capacity - Screen.Used && Length <= Screen.Capacity) {
        FlushScreenFormatter(Screen);
    }
    Screen.Columns = BlankWholeLine(Screen.Buffer, Screen.Capacity, Screen.Used, Screen.LineBody);
    Screen.LineDone = 0;
    Screen.LineStart = Screen.Used;
}

// Makes room for a whole line that has outgrown the room left: the lines
// before it go out and it moves to the buffer's front. False when it is
// there already.
bool MoveLineToFront(TScreenLineFormatter& Screen) {
    if (Screen.Used == 0) {
        return false;
    }
    Screen.Output->TakeLines(Screen.Buffer, Screen.Used);
    char* const Line = Screen.Buffer + Screen.Used;
    std::memmove(Screen.Buffer, Line,
                 static_cast<std::size_t>(Screen.Columns - Line) + Screen.LineBody);
    Screen.Columns -= Screen.Used;
    Screen.Used = 0;
    Screen.LineStart = 0;
    return true;
}

// Goes on with a whole line in pieces from its place At on: what lies
// before it is final, blanks and values.
void LeaveWholeLine(TScreenLineFormatter& Screen, std::uint64_t At) {
    Screen.Used = static_cast<std::size_t>(Screen.Columns + At - Screen.Buffer);
    Screen.LineDone = At;
    Screen.Columns = nullptr;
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
    // The plain pieces' cursor begins the next line when one ends; no value
    // comes between a value of a whole line and its end that hands the
    // buffer on.
    if (Screen.Columns != nullptr) {
        Screen.Columns = nullptr;
        Screen.InLine = false;
    }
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
    if (!InLine) {
        StartScreenLine(*this);
    }
    if (Columns != nullptr) {
        LeaveWholeLine(*this, At);
    }
    PutScreenBlanks(*this, At - LineDone);
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        CountPieceWidth(Counter, Piece);
        if (Counter.Width > CellEnd - At) {
            ThrowChanged();
        }
        PutScreenBytes(*this, Piece.data(), Piece.size());
    }
    const std::uint64_t Width = FinishWidth(Counter);
    if (Width > CellEnd - At || (Numeric && Width != Placed)) {
        ThrowChanged();
    }
    LineDone = At + Width;
}

char* PutMixedValueInLine(TScreenLineFormatter& Screen, char* Columns, const char* Limit,
                          std::size_t ValueColumn, std::string_view Value) {
    const std::uint64_t Width = MixedDisplayWidth(Value, Screen.Run);
    std::uint64_t At = 0;
    if (!PlaceValue(Screen.Cells, ValueColumn, Width, At)) {
        ThrowChanged();
    }
    if (!PutScreenValueInLine(Columns, Limit, Screen.LineBody, At, Value, Width)) {
        return nullptr;
    }
    return Columns;
}

void TakeScreenValueApart(TScreenLineFormatter& Screen, std::uint64_t At, std::string_view Value,
                          std::uint64_t Width) {
    if (!Screen.InLine) {
        StartScreenLine(Screen);
        if (Screen.Columns != nullptr &&
            PutScreenValueInLine(Screen.Columns, Screen.Buffer + Screen.Capacity, Screen.LineBody,
                                 At, Value, Width)) {
            return;
        }
    }
    if (Screen.Columns != nullptr) {
        // The line is longer than the room left: at the buffer's front it
        // may fit; else it goes out in pieces from here on.
        if (MoveLineToFront(Screen) &&
            PutScreenValueInLine(Screen.Columns, Screen.Buffer + Screen.Capacity, Screen.LineBody,
                                 At, Value, Width)) {
            return;
        }
        LeaveWholeLine(Screen, At);
    }
    const std::uint64_t Blanks = At - Screen.LineDone;
    Screen.LineDone = At + Width;
    if (Screen.Capacity - Screen.Used < Blanks + Value.size()) {
        PutScreenBlanks(Screen, Blanks);
        PutScreenBytes(Screen, Value.data(), Value.size());
        return;
    }
    // The blanks and a short value go in fixed-size copies: what they
    // write past the cell lies in the buffer's padding at most, and is
    // written over by what follows.
    char* const Out = Screen.Buffer + Screen.Used;
    PutBlanksAt(Out, Blanks);
    if (Value.size() <= ValuePadding) {
        std::memcpy(Out + Blanks, Value.data(), ValuePadding);
    } else {
        CopyValueBytes(Out + Blanks, Value);
    }
    Screen.Used += static_cast<std::size_t>(Blanks) + Value.size();
}

void TScreenLineFormatter::EndRecord(std::size_t ValueCount) {
    if (ValueCount > ColumnCount) {
        ThrowChanged();
    }
    if (!InLine) {
        StartScreenLine(*this);
    }
    if (Columns != nullptr) {
        Used = static_cast<std::size_t>(Columns - Buffer) + EndWholeLine(Columns, LineBody);
    } else {
        // Whatever columns are left hold empty values, and the last gap.
        const std::uint64_t Blanks = LineBody - LineDone;
        if (Capacity - Used < Blanks + OutputLineBreak.size()) {
            PutScreenBlanks(*this, Blanks);
            PutScreenBytes(*this, OutputLineBreak.data(), OutputLineBreak.size());
        } else {
            char* const Out = Buffer + Used;
            PutBlanksAt(Out, Blanks);
            std::memcpy(Out + Blanks, OutputLineBreak.data(), OutputLineBreak.size());
            Used += static_cast<std::size_t>(Blanks) + OutputLineBreak.size();
        }
    }
    InLine = false;
    Columns = nullptr;
    LineDone = 0;
    LineStart = Used;
}
} // namespace kolvanta
