// The failure report: the one way a run ends when a stream operation fails
// or memory runs out. It goes to standard error, the console streams are
// flushed, and the process exits with status 217. Named files still open are
// neither flushed nor closed.
#pragma once
#include "textfile/TextStream.h"

namespace kolvanta {
inline constexpr int FailureExitStatus = 217;

[[noreturn]] void ReportFailure(TextResult Code);

// Reports "Out of memory" without allocating anything on the way.
[[noreturn]] void ReportOutOfMemory();
} // namespace kolvanta
