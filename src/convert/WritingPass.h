// The second pass of a conversion: the input scanned again, chunk by chunk,
// every record laid out as one aligned line into its thread's buffer, and
// the chunks' lines written to the output in input order (OrderedOutput.h).
#pragma once
#include "convert/ChunkQueue.h"
#include "convert/OutputSink.h"
#include "convert/PassInput.h"
#include "convert/WorkerPool.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kolvanta {
// What the measuring pass found that the writing pass goes by.
struct TTableLayout {
    // Where the table's lines lie, and the records of each of its chunks.
    TInputRange Range;
    std::span<const std::uint64_t> ChunkRecords;
    // The cell table of the line (LayOutCells), ColumnCount + 1 entries.
    const TCellStart* Cells = nullptr;
    std::size_t ColumnCount = 0;
    // Bytes of the whole table, which the output's disk is set aside by;
    // under display widths only the fewest it can take, a line as many
    // bytes as terminal columns, and the pass sets disk aside without it.
    std::uint64_t OutputSize = 0;
};

// The scanner's window over the input up to Limit and the formatter's
// buffer; false when some of it is refused.
[[nodiscard]] bool AcquireForWriting(TWorker& Worker, const TPassInput& Input, std::uint64_t Limit);

// Writes the table's lines to Sink. A chunk whose record count differs from
// the measuring pass's, or a Ctrl-Z where that pass did not end the input,
// is Invalid input. Nothing, or the first failure.
std::optional<TPassFailure> WriteAlignedTable(std::vector<TWorker>& Workers,
                                              const TPassInput& Input, const TTableLayout& Layout,
                                              const TOutputSink& Sink);
} // namespace kolvanta
