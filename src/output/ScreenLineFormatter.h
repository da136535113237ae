// Formats the aligned output lines when widths count terminal columns
// (DisplayWidth): every cell is its value and as many blanks as its column
// is wider on a terminal, in front of the value in a numeric column and
// after it in a text column, then the gap; an empty cell is blanks alone.
// So every column begins at the same screen column in every line, while
// the lines differ in bytes. It is the writing pass's sink under display
// widths.
//
// It borrows what a TLineFormatter started for the pass holds (its cell
// table, laid out from the widths in terminal columns, its buffer and its
// output) and keeps its own place in the buffer while it writes. A line
// that fits in the room left is blanked there whole when it begins, as the
// bytes' formatter does, and each value is copied to its place, moved on by
// the bytes that the values before it have more than their columns (the
// line's shift); a value with more bytes than columns blanks as many bytes
// more at the line's end. When that no longer fits, the lines before it are
// handed on and the line moves to the buffer's front; a line longer than
// the buffer goes out in pieces, every byte written once, left to right. A
// value wider than its column, a value beyond the last column or a record
// with more values than columns means the input is no longer what was
// measured: TIoFailure with Invalid input.
#pragma once
#include "output/ColumnLayout.h"
#include "output/DisplayWidth.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"
#include "table/LongValueText.h"
#include "table/ScanSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace kolvanta {
struct TScreenFormatterCursor;

struct TScreenLineFormatter {
    // From Formatter, which must be started (StartFormatter) and keep its
    // buffer while this one writes into it.
    explicit TScreenLineFormatter(TLineFormatter& Formatter)
        : Cells(Formatter.Cells), Places(Formatter.Places), ColumnCount(Formatter.ColumnCount),
          LineBody(Formatter.LineBody), Buffer(Formatter.Buffer.get()),
          Capacity(Formatter.Capacity), Output(Formatter.Output) {}

    const TCellStart* Cells = nullptr;
    // The cells' short places (LinePlaces), or null: the plain pieces'
    // cursor takes no value then.
    const TShortPlace* Places = nullptr;
    std::size_t ColumnCount = 0;
    // Terminal columns of a line before its line break.
    std::uint64_t LineBody = 0;
    // Capacity bytes and BufferPadding more; Used of them wait there.
    char* Buffer = nullptr;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    TLineOutput* Output = nullptr;

    // The line being formatted. A whole line begins at Used, and its
    // columns at Columns: moved on by the bytes that its values so far have
    // more than their columns, so that its body, LineBody bytes from
    // Columns, is blanked. Columns is null for a line that goes out in
    // pieces, LineDone its terminal columns so far and LineStart where it
    // begins in the buffer.
    bool InLine = false;
    char* Columns = nullptr;
    std::uint64_t LineDone = 0;
    std::size_t LineStart = 0;
    // The run of the last character looked up, kept from value to value.
    TWidthRun Run = {};

    // Inlined into the scan loop always: left to itself, the compiler
    // called it for every value.
    [[gnu::always_inline]] void TakeValue(std::size_t ValueColumn, std::string_view Value);
    // The scan's cursor over a run of plain pieces (table/LineScanner.h).
    TScreenFormatterCursor PlainCursor();
    // A value longer than the window, copied piece by piece; a numeric cell
    // reads it once more first, for its width.
    void TakeLongValue(std::size_t ValueColumn, TLongValueText& Text);
    void EndRecord(std::size_t ValueCount);
};

// The slow ways, where the buffer fills: Count blanks, Size bytes.
void PutScreenBlanks(TScreenLineFormatter& Screen, std::uint64_t Count);
void PutScreenBytes(TScreenLineFormatter& Screen, const char* Bytes, std::size_t Size);

// Hands on what waits in the buffer, between two lines; a whole line begun
// there and holding nothing yet is dropped, to be begun again where the
// buffer starts anew.
void FlushScreenFormatter(TScreenLineFormatter& Screen);

// The cursor's way for a value with a byte from 0x80 on, in a line whole in
// the buffer whose columns begin at Columns and which may end up to Limit:
// where the columns begin after it (PutScreenValueInLine), or null, nothing
// written, when the longer line would not fit. Out of line, so that the
// cursor keeps its registers for ASCII values.
[[gnu::cold, gnu::noinline]] char* PutMixedValueInLine(TScreenLineFormatter& Screen, char* Columns,
                                                       const char* Limit, std::size_t ValueColumn,
                                                       std::string_view Value);

// TakeValue for a value of Width columns, placed At in its line, that does
// not go into a line already whole in the buffer as it stands: the first
// of its line, one that makes the line too long for the room left, or one
// of a line that goes out in pieces.
void TakeScreenValueApart(TScreenLineFormatter& Screen, std::uint64_t At, std::string_view Value,
                          std::uint64_t Width);

// Places a value of Width columns, At in its line, in a whole line whose
// columns begin at Columns and which may end up to Limit, its line break
// included: a value of more bytes than columns adds as many blanked bytes to
// the body and moves Columns on by as many for the values after it. False,
// nothing written, when the longer line would not fit.
[[gnu::always_inline]] inline bool PutScreenValueInLine(char*& Columns, const char* Limit,
                                                        std::uint64_t LineBody, std::uint64_t At,
                                                        std::string_view Value,
                                                        std::uint64_t Width) {
    const std::uint64_t More = Value.size() - Width;
    if (More != 0) {
        if (LineBody + More + OutputLineBreak.size() >
            static_cast<std::uint64_t>(Limit - Columns)) {
            return false;
        }
        // Most characters add a byte or two: one step of blanks.
        if (More <= BlankingStep) [[likely]] {
            std::memcpy(Columns + LineBody, SixteenBlanks, ValuePadding);
            std::memcpy(Columns + LineBody + ValuePadding, SixteenBlanks, ValuePadding);
        } else {
            BlankLineBody(Columns + LineBody, More);
        }
    }
    CopyScannedValue(Columns + At, Value);
    Columns += More;
    return true;
}

// The screen formatter as a run of values and records that each fit in a
// line whole in the buffer sees it, copied out so that it stays in
// registers while value bytes are stored in the buffer, as the bytes'
// formatter's cursor does (TFormatterCursor), and like it begins a line
// when the cursor is made and when the line before it ends, where it fits
// in the room left, so that an ASCII value only checks its column. A value
// or a record end that needs more (the buffer handed on, a line in pieces,
// a changed input) is refused, for TakeValue or EndRecord. A line begun that
// no value or record end reaches is dropped when the buffer is handed on
// (FlushScreenFormatter). An ASCII value finds its place by the cells' short
// places, as in the bytes' cursor; one longer than its short place's limit,
// by the cell table, which also finds it too wide.
struct TScreenFormatterCursor {
    TScreenLineFormatter& Screen;
    const TShortPlace* Places;
    std::size_t ColumnCount;
    // The formatter's line as it is blanked, its line break included. A
    // line longer than any room counts as the longest room.
    std::ptrdiff_t LineLength;
    // Where the next line begins, and up to where lines may end: the
    // buffer's capacity, or where the formatter's bytes end now while a
    // line goes out in pieces, so that none is begun before the formatter
    // ends it, or when there are no short places.
    char* Next;
    const char* Limit;
    // The columns of the whole line begun at Next, or null.
    char* Columns;
    // The columns a value may go to: ColumnCount while a line is begun,
    // none otherwise.
    std::size_t Bound;
    // The values of a run go forward through the same window, whose
    // padding follows it: the bytes from a value on up to here are known
    // ASCII, and a value that ends by here is not looked at again. None to
    // begin with.
    std::uintptr_t AsciiEnd;

    // The bytes from a value's start that are looked at together: all lie
    // in the window or its padding (table/ScanWindow.h), and most values
    // that follow in the line are among them.
    static constexpr std::size_t AsciiSpan = 64;
    static_assert(WindowPadding >= AsciiSpan);

    // Whether Value is all ASCII, for most values from what the values
    // before it found.
    bool IsAsciiValue(std::string_view Value) {
        const auto Start = reinterpret_cast<std::uintptr_t>(Value.data());
        if (Start + Value.size() <= AsciiEnd) [[likely]] {
            return true;
        }
        if (Value.size() <= AsciiSpan && IsAsciiSpan64(Value.data())) {
            AsciiEnd = Start + AsciiSpan;
            return true;
        }
        return IsScannedAscii(Value);
    }
    bool TakeValue(std::size_t ValueColumn, std::string_view Value) {
        if (ValueColumn >= Bound) {
            return false;
        }
        // An ASCII value takes as many columns as bytes: it goes in as the
        // bytes' formatter's cursor places it.
        if (IsAsciiValue(Value)) [[likely]] {
            std::uint64_t At = 0;
            if (PlaceShortValue(Places, ValueColumn, Value.size(), At)) [[likely]] {
                CopyShortPlainValue(Columns + At, Value);
            } else {
                PutLongPlainValue(Columns, Screen.Cells, ValueColumn, Value);
            }
            return true;
        }
        char* const Moved = PutMixedValueInLine(Screen, Columns, Limit, ValueColumn, Value);
        if (Moved == nullptr) {
            return false;
        }
        Columns = Moved;
        return true;
    }
    bool EndRecord(std::size_t ValueCount) {
        if (Columns == nullptr || ValueCount > ColumnCount) {
            return false;
        }
        Next = Columns + LineLength;
        std::memcpy(Next - OutputLineBreak.size(), OutputLineBreak.data(), OutputLineBreak.size());
        StartLine();
        return true;
    }
    // Begins a line whole in the buffer, where the room left holds it.
    void StartLine() {
        // Next may lie past Limit when a line already whole was ended
        // without short places.
        if (Limit - Next < LineLength) {
            Columns = nullptr;
            Bound = 0;
            return;
        }
        Columns = Next;
        BlankLineBody(Columns, static_cast<std::uint64_t>(LineLength) - OutputLineBreak.size());
        Bound = ColumnCount;
    }
    void Close() {
        // A line in pieces is still the formatter's; any other line is the
        // one begun here, if any.
        if (!Screen.InLine || Screen.Columns != nullptr) {
            Screen.InLine = Columns != nullptr;
            Screen.Columns = Columns;
            Screen.Used = static_cast<std::size_t>(Next - Screen.Buffer);
            Screen.LineStart = Screen.Used;
        }
    }
};

inline TScreenFormatterCursor TScreenLineFormatter::PlainCursor() {
    const bool InPieces = InLine && Columns == nullptr;
    // Without short places no value is taken here, and no line is begun: a
    // line already whole may still be ended.
    const bool Takes = Places != nullptr;
    const std::uint64_t Length = LineBody + OutputLineBreak.size();
    constexpr auto Longest = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    TScreenFormatterCursor Cursor{*this,
                                  Places,
                                  ColumnCount,
                                  static_cast<std::ptrdiff_t>(std::min(Length, Longest)),
                                  Buffer + Used,
                                  Buffer + (InPieces || !Takes ? Used : Capacity),
                                  Columns,
                                  0,
                                  0};
    if (!InLine) {
        Cursor.StartLine();
    } else if (Columns != nullptr && Takes) {
        Cursor.Bound = ColumnCount;
    }
    return Cursor;
}
static_assert(PlainPieceCursor<TScreenFormatterCursor>);
static_assert(ScanSink<TScreenLineFormatter>);

inline void TScreenLineFormatter::TakeValue(std::size_t ValueColumn, std::string_view Value) {
    if (ValueColumn >= ColumnCount) {
        ThrowChanged();
    }
    const bool Ascii = IsScannedAscii(Value);
    if (Columns != nullptr && Ascii) {
        PutValueInLine(Columns, Cells, ValueColumn, Value);
        return;
    }
    const std::uint64_t Width = Ascii ? Value.size() : MixedDisplayWidth(Value, Run);
    std::uint64_t At = 0;
    if (!PlaceValue(Cells, ValueColumn, Width, At)) {
        ThrowChanged();
    }
    if (Columns == nullptr ||
        !PutScreenValueInLine(Columns, Buffer + Capacity, LineBody, At, Value, Width)) {
        TakeScreenValueApart(*this, At, Value, Width);
    }
}
} // namespace kolvanta
