// Where a line starts at the edge of a chunk: a chunk owns the lines that
// start in it, so a scan that does not begin at a line start passes over
// the rest of the line in front of it first.
#pragma once
#include "table/ScanWindow.h"

#include <cstdint>

namespace kolvanta {
// The first position in [From, To) at which a line starts (From > 0: the
// byte before it ends a line), or NoPosition. A Ctrl-Z met before it ends
// the input there; CtrlZAt is then set to its position.
std::uint64_t FindLineStart(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            std::uint64_t& CtrlZAt);
} // namespace kolvanta
