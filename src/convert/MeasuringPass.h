// The first pass of a conversion: every chunk of the input scanned for its
// records, every column measured for its width and type, and the input's
// end moved to its first Ctrl-Z, if it has one. Before it, under -N, the
// line left out is found and counted (SkipHeaderLine).
#pragma once
#include "convert/ChunkQueue.h"
#include "convert/OutputEmptying.h"
#include "convert/PassInput.h"
#include "convert/WorkerPool.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kolvanta {
// Columns whose measures a worker holds room for before it starts, so that
// measuring a table up to this wide allocates nothing on the way.
inline constexpr std::size_t ReservedColumns = 4096;

// The scanner's window over the input up to Limit, and room for
// ReservedColumns column measures; false when some of it is refused.
[[nodiscard]] bool AcquireForMeasuring(TWorker& Worker, const TPassInput& Input,
                                       std::uint64_t Limit);

struct THeaderLine {
    std::optional<TPassFailure> Failure;
    // Records counted: 0 or 1.
    std::uint64_t Records = 0;
    // Where the line after it starts.
    std::uint64_t End = 0;
    // A Ctrl-Z that ended the input before or in it, or NoPosition.
    std::uint64_t CtrlZAt = NoPosition;
    // The quote of a quoted value in it that the input's end left open, or
    // NoPosition.
    std::uint64_t OpenQuoteAt = NoPosition;
};

// The line left out under -N, which may stand after any number of blank
// lines: found on the calling thread's worker, counted and not measured.
THeaderLine SkipHeaderLine(TWorker& Worker, const TPassInput& Input);

struct TMeasured {
    std::optional<TPassFailure> Failure;
    // What the table's lines span: the range asked for, up to the first
    // Ctrl-Z in it.
    TInputRange Range;
    // The records of every chunk of Range, cut as the settings say.
    std::vector<std::uint64_t> ChunkRecords;
    std::uint64_t Records = 0;
    // Every column, merged over the threads.
    TColumnList Columns;
};

// Measures Range on the workers, and again up to a Ctrl-Z if one turns up.
// The pass reaches the emptying's moments of a threaded step, if Emptying
// is given (OutputEmptying.h).
TMeasured AnalyseColumns(std::vector<TWorker>& Workers, const TPassInput& Input, TInputRange Range,
                         TOutputEmptying* Emptying);
} // namespace kolvanta
