// The first pass of a conversion: every chunk of the input scanned for its
// records, every column measured for its width and type, and the input's
// end moved to its first Ctrl-Z, if it has one.
#pragma once
#include "convert/ConversionThreads.h"

#include <vector>

namespace kolvanta {
// Columns whose measures a worker holds room for before it starts, so that
// measuring a table up to this wide allocates nothing on the way.
inline constexpr std::size_t ReservedColumns = 4096;

// The scanner's window, and room for ReservedColumns column measures.
[[nodiscard]] bool AcquireForMeasuring(TWorker& Worker);

// Measures [Shared.Start, Shared.Limit) into the workers, again up to a
// Ctrl-Z if one turns up, and leaves each chunk's record count in
// Shared.ChunkRecords. False after a failure.
bool AnalyseColumns(TShared& Shared, std::vector<TWorker>& Workers);

// The columns of all workers' measures in one list, in the first worker's
// room for them; the other workers' lists are given back.
std::vector<TColumnState> MergeMeasures(std::vector<TWorker>& Workers);
} // namespace kolvanta
