// Formats the aligned output lines as the values of a record arrive, left
// to right, into a buffer of bounded size. A line that fits in the buffer
// is blanked whole before its first value (BlankWholeLine: when that value
// arrives, or in the plain pieces' loop as soon as the line before ends)
// and each value is then copied over its cell, so the blanks of a cell
// that holds a value are written twice; nothing is read back. A line
// longer than the buffer goes out in pieces, its blanks and bytes each
// written once. It is the sink of the writing pass of a conversion.
//
// The cells of the line come from the measuring pass (LayOutCells). A value wider
// than its column, a value beyond the last column or a record with more
// values than columns means the input is no longer what was measured:
// TIoFailure with Invalid input.
#pragma once
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "bytes/MemoryBlock.h"
#include "output/ColumnLayout.h"
#include "table/LineScanner.h"
#include "table/LongValueText.h"
#include "table/ScanSink.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

namespace kolvanta {
// Where the formatter hands a full buffer of lines: the writing pass's
// output in its turn, or a test's collector.
struct TLineOutput {
    virtual void TakeLines(const char* Bytes, std::size_t Size) = 0;

  protected:
    ~TLineOutput() = default;
};

struct TFormatterCursor;

struct TLineFormatter {
    // ColumnCount + 1 entries.
    const TCellStart* Cells = nullptr;
    std::size_t ColumnCount = 0;
    // The cells' short places (LinePlaces), ColumnCount entries, or null:
    // the plain pieces' cursor takes no value then.
    const TShortPlace* Places = nullptr;
    // Bytes of a line before its line break: every width and every gap.
    std::uint64_t LineBody = 0;

    TMemoryBlock Buffer;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    TLineOutput* Output = nullptr;

    // The line being formatted. A line that fits in the buffer is blanked
    // there whole when it begins, WholeLine its first byte, and each value
    // is copied to its place in it; the buffer takes the line at its end.
    // WholeLine is null for a longer line, which goes out in pieces,
    // LineDone its bytes so far; a value of a whole line reads nothing
    // else but the cells.
    bool InLine = false;
    char* WholeLine = nullptr;
    std::uint64_t LineDone = 0;

    void TakeValue(std::size_t ValueColumn, std::string_view Value);
    // The scan's cursor over a run of plain pieces (table/LineScanner.h).
    TFormatterCursor PlainCursor();
    // A value longer than the window, copied to its cell piece by piece; a
    // numeric cell asks its length first, for the blanks in front of it.
    void TakeLongValue(std::size_t ValueColumn, TLongValueText& Text);
    void EndRecord(std::size_t ValueCount);
};

// A line is blanked this many bytes at a time.
inline constexpr std::size_t BlankingStep = 2 * ValuePadding;

// The buffer has this many bytes more than its capacity, so that a short
// value and the blanks after it can be stored in whole words at the end of
// a line, and a line's body blanked in whole steps.
inline constexpr std::size_t BufferPadding = BlankingStep;
static_assert(BufferPadding >= ValuePadding);

inline constexpr char SixteenBlanks[] = "                ";
static_assert(sizeof SixteenBlanks - 1 == ValuePadding);
// Defined apart, so that the compiler copies them with one load instead of
// building them from an immediate for every value.
extern const char ThirtyTwoBlanks[PlainValuePadding];

// The slow ways of the formatter: a changed input, and a line that goes
// out in pieces.
[[noreturn]] void ThrowChanged();
void PutBlanks(TLineFormatter& Formatter, std::uint64_t Count);
void PutBytes(TLineFormatter& Formatter, const char* Bytes, std::size_t Size);

// Begins a line: blanked whole in the buffer when it fits there, once what
// waits in the buffer has been handed on if need be.
void StartLine(TLineFormatter& Formatter);

// TakeValue for a value that does not go into a line already whole in the
// buffer: the first of its line, or one of a line that goes out in pieces.
void TakeValueApart(TLineFormatter& Formatter, std::size_t ValueColumn, std::string_view Value);

// Copies Value, a scanned one, to Out in the line's buffer. It is followed
// by ValuePadding readable bytes, so it goes in fixed-size copies of that
// many bytes, one for most values; the bytes copied after it lie in the
// blanks of this line or past its body, and are blanked again. No library
// call: the scan's loop that copies values keeps its state in registers.
inline void CopyScannedValue(char* Out, std::string_view Value) {
    const std::size_t Size = Value.size();
    std::memcpy(Out, Value.data(), ValuePadding);
    for (std::size_t At = ValuePadding; At < Size; At += ValuePadding) {
        std::memcpy(Out + At, Value.data() + At, ValuePadding);
    }
    // In two words of blanks: the compiler builds a vector of them anew
    // for every value.
    constexpr std::uint64_t EightBlanks = 0x2020202020202020;
    std::memcpy(Out + Size, &EightBlanks, sizeof EightBlanks);
    std::memcpy(Out + Size + sizeof EightBlanks, &EightBlanks, sizeof EightBlanks);
}

// CopyPlainValue for a value of at most PlainValuePadding bytes.
inline void CopyShortPlainValue(char* Out, std::string_view Value) {
    std::memcpy(Out, Value.data(), PlainValuePadding);
    std::memcpy(Out + Value.size(), ThirtyTwoBlanks, PlainValuePadding);
}

// CopyScannedValue for a value of the plain pieces' loop, which
// PlainValuePadding readable bytes follow: one move of 32 bytes for a value
// of up to 32, and 32 blanks after it in one load and one store.
inline void CopyPlainValue(char* Out, std::string_view Value) {
    static_assert(PlainValuePadding == 32 && BufferPadding >= PlainValuePadding);
    const std::size_t Size = Value.size();
    std::memcpy(Out, Value.data(), PlainValuePadding);
    for (std::size_t At = PlainValuePadding; At < Size; At += PlainValuePadding) {
        std::memcpy(Out + At, Value.data() + At, PlainValuePadding);
    }
    std::memcpy(Out + Size, ThirtyTwoBlanks, PlainValuePadding);
}

// Gives the formatter a buffer of Capacity bytes, unless it has one of
// that size; false when its memory is refused.
[[nodiscard]] bool ReserveFormatter(TLineFormatter& Formatter, std::size_t Capacity);

// The short places that formatters with buffers of Capacity bytes (as
// ReserveFormatter gives them) take the plain pieces' values by, for the
// cell table Cells of ColumnCount columns; none when no line fits whole in
// such a buffer, which is also when the table would be widest: at most 4
// bytes for every byte of the buffer. TMemoryRefused when refused.
TShortPlaceList LinePlaces(const TCellStart* Cells, std::size_t ColumnCount, std::size_t Capacity);

// Readies a formatter with its buffer for the cell table Cells of
// ColumnCount columns and their short places Places (LinePlaces, or null),
// handing full buffers to Output.
void StartFormatter(TLineFormatter& Formatter, const TCellStart* Cells, const TShortPlace* Places,
                    std::size_t ColumnCount, TLineOutput& Output);

// ReserveFormatter, then StartFormatter; false when its memory is refused.
[[nodiscard]] bool PrepareFormatter(TLineFormatter& Formatter, const TCellStart* Cells,
                                    const TShortPlace* Places, std::size_t ColumnCount,
                                    std::size_t Capacity, TLineOutput& Output);

// Gives back the formatter's buffer.
void ReleaseFormatter(TLineFormatter& Formatter);

// Hands on what waits in the buffer.
void FlushFormatter(TLineFormatter& Formatter);
// Blanks the Body bytes of a line that begins at Line in the buffer, whose
// line break follows, in one step at least; up to BlankingStep bytes after
// the body may be blanked too.
inline void BlankLineBody(char* Line, std::uint64_t Body) {
    // In moves of the thirty-two blanks, one to a step where the step's
    // code moves 32 bytes at once, not a library call, as for the values.
    static_assert(BlankingStep == PlainValuePadding);
    std::uint64_t At = 0;
    do {
        std::memcpy(Line + At, ThirtyTwoBlanks, BlankingStep);
        At += BlankingStep;
    } while (At < Body);
}

// The line of Body bytes and its line break that begins at Used in Buffer,
// blanked, when it ends by Room (at least Used); null otherwise.
inline char* BlankWholeLine(char* Buffer, std::size_t Room, std::size_t Used, std::uint64_t Body) {
    if (Body + OutputLineBreak.size() > Room - Used) {
        return nullptr;
    }
    char* const Line = Buffer + Used;
    BlankLineBody(Line, Body);
    return Line;
}

// Places a value of the column in a line whole in the buffer. Columns
// passed over hold empty values: their cells stay blank.
inline void PutValueInLine(char* Line, const TCellStart* Cells, std::size_t ValueColumn,
                           std::string_view Value) {
    std::uint64_t At = 0;
    if (!PlaceValue(Cells, ValueColumn, Value.size(), At)) {
        ThrowChanged();
    }
    CopyScannedValue(Line + At, Value);
}

// PutValueInLine for a value of the plain pieces' loop, in CopyPlainValue's
// moves.
[[gnu::always_inline]] inline void PutPlainValueInLine(char* Line, const TCellStart* Cells,
                                                       std::size_t ValueColumn,
                                                       std::string_view Value) {
    std::uint64_t At = 0;
    if (!PlaceValue(Cells, ValueColumn, Value.size(), At)) {
        ThrowChanged();
    }
    CopyPlainValue(Line + At, Value);
}

// PutPlainValueInLine for a value longer than its short place's limit, out
// of line, so that the loop keeps its registers for the short values.
[[gnu::cold]] void PutLongPlainValue(char* Line, const TCellStart* Cells, std::size_t ValueColumn,
                                     std::string_view Value);

// Writes the line break of a whole line whose body is Body bytes; returns
// the line's length.
inline std::size_t EndWholeLine(char* Line, std::uint64_t Body) {
    std::memcpy(Line + Body, OutputLineBreak.data(), OutputLineBreak.size());
    return static_cast<std::size_t>(Body) + OutputLineBreak.size();
}

// The formatter as a run of values and records that each fit in a line
// whole in the buffer sees it, copied out, so that it stays in registers
// while value bytes are stored in the buffer. A line begins here before its
// first value, when the cursor is made and when the line before it ends,
// where it fits in the room left, so that a value only checks its column;
// a value or a record end that needs more (the buffer handed on, a line in
// pieces, a changed input) is refused, for TakeValueApart or EndRecord. A
// line begun that no value or record end reaches is dropped when the
// buffer is handed on (FlushFormatter). A value finds its place by the
// cells' short places; one longer than its short place's limit, by the
// cell table, which also finds it too wide.
struct TFormatterCursor {
    TLineFormatter& Formatter;
    const TShortPlace* Places;
    std::size_t ColumnCount;
    // Lines may be begun up to here in the buffer: its capacity, or where
    // the formatter's bytes end now while a line goes out in pieces, so
    // that none is begun before the formatter ends it, or when there are
    // no short places.
    const char* RoomEnd;
    // The whole line begun, or null.
    char* Line;
    // The columns a value may go to: ColumnCount while a line is begun,
    // none otherwise.
    std::size_t Bound;
    // Where the buffer's bytes end, and the next line begins.
    char* Next;
    // The formatter's line, its line break included, read once: no store
    // into the buffer changes it. A line longer than any room counts as
    // the longest room.
    std::ptrdiff_t LineLength;

    bool TakeValue(std::size_t ValueColumn, std::string_view Value) {
        if (ValueColumn >= Bound) {
            return false;
        }
        std::uint64_t At = 0;
        if (PlaceShortValue(Places, ValueColumn, Value.size(), At)) [[likely]] {
            CopyShortPlainValue(Line + At, Value);
        } else {
            PutLongPlainValue(Line, Formatter.Cells, ValueColumn, Value);
        }
        return true;
    }
    bool EndRecord(std::size_t ValueCount) {
        if (Line == nullptr || ValueCount > ColumnCount) {
            return false;
        }
        Next = Line + LineLength;
        std::memcpy(Next - OutputLineBreak.size(), OutputLineBreak.data(), OutputLineBreak.size());
        StartLine();
        return true;
    }
    // Begins a line whole in the buffer, where the room left holds it.
    void StartLine() {
        // Next may lie past RoomEnd when a line already whole was ended
        // without short places.
        if (RoomEnd - Next < LineLength) {
            Line = nullptr;
            Bound = 0;
            return;
        }
        Line = Next;
        BlankLineBody(Line, static_cast<std::uint64_t>(LineLength) - OutputLineBreak.size());
        Bound = ColumnCount;
    }
    void Close() {
        // A line in pieces is still the formatter's; any other line is the
        // one begun here, if any.
        Formatter.InLine = Line != nullptr || (Formatter.InLine && Formatter.WholeLine == nullptr);
        Formatter.WholeLine = Line;
        Formatter.Used = static_cast<std::size_t>(Next - Formatter.Buffer.get());
    }
};

inline TFormatterCursor TLineFormatter::PlainCursor() {
    const bool InPieces = InLine && WholeLine == nullptr;
    // Without short places no value is taken here, and no line is begun: a
    // line already whole may still be ended.
    const bool Takes = Places != nullptr;
    char* const Bytes = Buffer.get();
    const std::size_t Room = InPieces || !Takes ? Used : Capacity;
    const std::uint64_t Length = LineBody + OutputLineBreak.size();
    constexpr auto Longest = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());
    TFormatterCursor Cursor{
        *this,     Places, ColumnCount,  Bytes + Room,
        WholeLine, 0,      Bytes + Used, static_cast<std::ptrdiff_t>(std::min(Length, Longest))};
    if (!InLine) {
        Cursor.StartLine();
    } else if (WholeLine != nullptr && Takes) {
        Cursor.Bound = ColumnCount;
    }
    return Cursor;
}
static_assert(PlainPieceCursor<TFormatterCursor>);
static_assert(ScanSink<TLineFormatter>);

inline void TLineFormatter::TakeValue(std::size_t ValueColumn, std::string_view Value) {
    char* const Line = WholeLine;
    if (Line == nullptr || ValueColumn >= ColumnCount) {
        TakeValueApart(*this, ValueColumn, Value);
        return;
    }
    PutValueInLine(Line, Cells, ValueColumn, Value);
}

} // namespace kolvanta
