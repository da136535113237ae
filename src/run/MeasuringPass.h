// The first pass of a conversion: every chunk of the input scanned for its
// records, every column measured for its width and type, and the input's
// end moved to its first Ctrl-Z, if it has one.
#pragma once
#include "run/ConversionThreads.h"

#include <vector>

namespace kolvanta {
// Measures [Shared.Start, Shared.Limit) into the workers, again up to a
// Ctrl-Z if one turns up, and leaves each chunk's record count in
// Shared.ChunkRecords. False after a failure.
bool MeasureInput(TShared& Shared, std::vector<TWorker>& Workers);

// The columns of all workers' measures in one list; the workers' lists
// are given back.
std::vector<TColumnState> MergeMeasures(std::vector<TWorker>& Workers);
} // namespace kolvanta
