// The second pass of a conversion: the input scanned again, chunk by chunk,
// every record laid out as one aligned line into its thread's buffer, and
// the chunks' lines written to the output in input order.
#pragma once
#include "convert/ConversionThreads.h"

#include <vector>

namespace kolvanta {
// The scanner's window and the formatter's buffer, for Shared.Cells.
[[nodiscard]] bool AcquireForWriting(TWorker& Worker);

// Writes the lines of [Shared.Start, Shared.Limit) with Shared.Cells.
// A chunk whose record count differs from the first pass's, or a Ctrl-Z
// that the first pass did not end the input at, is Invalid input. False
// after a failure.
bool WriteAlignedTable(TShared& Shared, std::vector<TWorker>& Workers);
} // namespace kolvanta
