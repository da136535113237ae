// Reads the open input file into the table: every line trimmed, empty lines
// passed over, the non-empty ones counted, the first of them left out under
// -N, every other one split and stored. Closes the input file at its end.
#pragma once
#include "run/RunState.h"

namespace kolvanta {
void ReadRecords(TRunState& Run);
} // namespace kolvanta
