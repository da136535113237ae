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
// output) and keeps its own place in the buffer while it writes. Every
// byte is written once, left to right. A line that fits in the buffer goes
// out whole: when the buffer fills in the middle of a line, the lines
// before it are handed on and the line's start moves to the buffer's front;
// a longer line goes out in pieces. A value wider than its column, a value
// beyond the last column or a record with more values than columns means
// the input is no longer what was measured: TIoFailure with Invalid input.
#pragma once
#include "output/ColumnLayout.h"
#include "output/DisplayWidth.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"
#include "table/LongValueText.h"
#include "table/ScanSink.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kolvanta {
struct TScreenLineFormatter {
    // From Formatter, which must be started (StartFormatter) and keep its
    // buffer while this one writes into it.
    explicit TScreenLineFormatter(TLineFormatter& Formatter)
        : Cells(Formatter.Cells), ColumnCount(Formatter.ColumnCount), LineBody(Formatter.LineBody),
          Buffer(Formatter.Buffer.get()), Capacity(Formatter.Capacity), Output(Formatter.Output) {}

    const TCellStart* Cells = nullptr;
    std::size_t ColumnCount = 0;
    // Terminal columns of a line before its line break.
    std::uint64_t LineBody = 0;
    // Capacity bytes and BufferPadding more; Used of them wait there.
    char* Buffer = nullptr;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    TLineOutput* Output = nullptr;
    // Terminal columns of the line so far, and where it begins in the
    // buffer.
    std::uint64_t LineDone = 0;
    std::size_t LineStart = 0;
    // The run of the last character looked up, kept from value to value.
    TWidthRun Run = {};

    // Inlined into the scan loop always: left to itself, the compiler
    // called it for every value.
    [[gnu::always_inline]] void TakeValue(std::size_t ValueColumn, std::string_view Value);
    // A value longer than the window, copied piece by piece; a numeric cell
    // reads it once more first, for its width.
    void TakeLongValue(std::size_t ValueColumn, TLongValueText& Text);
    void EndRecord(std::size_t ValueCount);
};
static_assert(ScanSink<TScreenLineFormatter>);

// The slow ways, where the buffer fills: Count blanks, Size bytes.
void PutScreenBlanks(TScreenLineFormatter& Screen, std::uint64_t Count);
void PutScreenBytes(TScreenLineFormatter& Screen, const char* Bytes, std::size_t Size);

// Hands on what waits in the buffer, between two lines.
void FlushScreenFormatter(TScreenLineFormatter& Screen);

// Count blanks at Out, which has room for them and for BufferPadding bytes
// more.
inline void PutBlanksAt(char* Out, std::uint64_t Count) {
    if (Count <= ValuePadding) {
        std::memcpy(Out, SixteenBlanks, ValuePadding);
    } else {
        std::memset(Out, ' ', static_cast<std::size_t>(Count));
    }
}

inline void TScreenLineFormatter::TakeValue(std::size_t ValueColumn, std::string_view Value) {
    if (ValueColumn >= ColumnCount) {
        ThrowChanged();
    }
    const std::uint64_t Width = ScannedValueWidth(Value, Run);
    std::uint64_t At = 0;
    if (!PlaceValue(Cells, ValueColumn, Width, At)) {
        ThrowChanged();
    }
    const std::uint64_t Blanks = At - LineDone;
    LineDone = At + Width;
    if (Capacity - Used < Blanks + Value.size()) {
        PutScreenBlanks(*this, Blanks);
        PutScreenBytes(*this, Value.data(), Value.size());
        return;
    }
    // The blanks and a short value go in fixed-size copies: what they
    // write past the cell lies in the buffer's padding at most, and is
    // written over by what follows.
    char* const Out = Buffer + Used;
    PutBlanksAt(Out, Blanks);
    if (Value.size() <= ValuePadding) {
        std::memcpy(Out + Blanks, Value.data(), ValuePadding);
    } else {
        CopyValueBytes(Out + Blanks, Value);
    }
    Used += static_cast<std::size_t>(Blanks) + Value.size();
}

inline void TScreenLineFormatter::EndRecord(std::size_t ValueCount) {
    if (ValueCount > ColumnCount) {
        ThrowChanged();
    }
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
    LineDone = 0;
    LineStart = Used;
}
} // namespace kolvanta
