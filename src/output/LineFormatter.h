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
#include "textfile/ByteSource.h"

#include <cstddef>
#include <cstdint>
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

// The length of every output line, line break included.
std::uint64_t OutputLineLength(const TColumnState* Columns, std::size_t ColumnCount);

void PrepareFormatter(TLineFormatter& Formatter, const TColumnState* Columns,
                      std::size_t ColumnCount, std::size_t Capacity, TFlushBytes Flush,
                      void* Context);

// Hands on what waits in the buffer.
void FlushFormatter(TLineFormatter& Formatter);
} // namespace kolvanta
