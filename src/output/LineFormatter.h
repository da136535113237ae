// Formats the aligned output lines as the values of a record arrive, left
// to right, into a buffer of bounded size: blanks and value bytes are each
// written once and never read back, and a line longer than the buffer goes
// out in pieces. It is the sink of the writing pass of a conversion.
//
// The column widths and types come from the measuring pass. A value wider
// than its column, a value beyond the last column or a record with more
// values than columns means the input is no longer what was measured:
// TIoFailure with Invalid input.
#pragma once
#include "output/ColumnLayout.h"
#include "table/LineScanner.h"
#include "textfile/ByteScan.h"
#include "textfile/ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace kolvanta {
// Hands a full buffer on; Context is the formatter's owner.
using TFlushBytes = void (*)(void* Context, const char* Bytes, std::size_t Size);

struct TLineFormatter {
    const TColumnState* Columns = nullptr;
    std::size_t ColumnCount = 0;
    // Bytes of a line before its line break: every width and every gap.
    std::uint64_t LineBody = 0;

    std::unique_ptr<char[]> Buffer;
    std::size_t Capacity = 0;
    std::size_t Used = 0;
    TFlushBytes Flush = nullptr;
    void* Context = nullptr;

    // The line being formatted: the next column not yet reached, the
    // line's bytes so far, and the blanks owed before the next byte.
    std::size_t Column = 0;
    std::uint64_t LineDone = 0;
    std::uint64_t Blanks = 0;
    std::uint64_t Records = 0;

    void TakeValue(std::size_t ValueColumn, std::string_view Value);
    void EndRecord(std::size_t ValueCount);
};

// The buffer has this many bytes more than its capacity, so that blanks
// and short values can be stored in whole words past the end of a run.
inline constexpr std::size_t BufferPadding = 16;

// The slow ways of the formatter: a changed input, and bytes that do not
// fit in what is left of the buffer.
[[noreturn]] void ThrowChanged();
void PutBlanks(TLineFormatter& Formatter, std::uint64_t Count);
void PutBytes(TLineFormatter& Formatter, const char* Bytes, std::size_t Size);

// Count blanks at Out, in whole words: sixteen at once, which most runs
// need no more than, then eight at a time. Up to sixteen bytes more are
// written past them, which the bytes after them overwrite or the padding
// takes.
inline void StoreBlanks(char* Out, std::size_t Count) {
    constexpr char SixteenBlanks[] = "                ";
    std::memcpy(Out, SixteenBlanks, 16);
    for (std::size_t Done = 16; Done < Count; Done += 8) {
        std::memcpy(Out + Done, SixteenBlanks, 8);
    }
}

// The length of every output line, line break included.
std::uint64_t OutputLineLength(const TColumnState* Columns, std::size_t ColumnCount);

void PrepareFormatter(TLineFormatter& Formatter, const TColumnState* Columns,
                      std::size_t ColumnCount, std::size_t Capacity, TFlushBytes Flush,
                      void* Context);

// Hands on what waits in the buffer.
void FlushFormatter(TLineFormatter& Formatter);
inline void TLineFormatter::TakeValue(std::size_t ValueColumn, std::string_view Value) {
    if (ValueColumn >= ColumnCount) {
        ThrowChanged();
    }
    // Columns passed over hold empty values: their cells are all blanks.
    for (; Column < ValueColumn; ++Column) {
        Blanks += ColumnWidth(Columns[Column]) + ColumnGapSize;
    }
    const TColumnState State = Columns[ValueColumn];
    if (Value.size() > ColumnWidth(State)) {
        ThrowChanged();
    }
    const TCellFill Fill = LayOutCell(State, Value.size());
    Blanks += Fill.Before;
    LineDone += Blanks + Value.size();
    if (Blanks <= Capacity - Used && Value.size() <= Capacity - Used - Blanks) {
        char* Out = Buffer.get() + Used;
        StoreBlanks(Out, static_cast<std::size_t>(Blanks));
        // A scanned value is followed by ValuePadding readable bytes, so a
        // short one goes in one fixed-size copy.
        if (Value.size() <= ValuePadding) {
            std::memcpy(Out + Blanks, Value.data(), ValuePadding);
        } else {
            CopyValueBytes(Out + Blanks, Value);
        }
        Used += static_cast<std::size_t>(Blanks) + Value.size();
    } else {
        PutBlanks(*this, Blanks);
        PutBytes(*this, Value.data(), Value.size());
    }
    Blanks = Fill.After;
    Column = ValueColumn + 1;
}

} // namespace kolvanta
