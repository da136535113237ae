// The opening of the two files of a conversion, the input before the output,
// so that an input that cannot be used never costs an existing output file.
// Every failure comes back as an error code for the run; nothing is printed
// here.
#pragma once
#include "run/RunState.h"

#include <cstdint>

namespace kolvanta {
// Tests and opens the input, then creates the output. Returns 0, 5 (no
// input file), 3 (the input cannot be opened) or 4 (the output cannot be
// created, or it is the input file itself).
std::int32_t OpenFiles(TRunState& Run);
} // namespace kolvanta
