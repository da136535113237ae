// The opening of the two files of a conversion, the input before the output,
// so that an input that cannot be used never costs an existing output file.
// Every failure comes back as an error code for the run; nothing is printed
// here.
#pragma once
#include "run/RunState.h"

namespace kolvanta {
// Tests and opens the input, then creates the output. Returns None,
// InputNotFound, CannotOpenInput or CannotOpenOutput (it cannot be created,
// or it is the input file itself).
TUserError OpenFiles(TRunState& Run);
} // namespace kolvanta
