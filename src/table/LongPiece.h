// A piece longer than the window: scanned to its end through as many
// windows as it takes, its blanks trimmed as characters on the way, and only
// its kept text read whole, so that a long run of blanks costs no memory.
#pragma once
#include "table/ScanWindow.h"

#include <cstdint>
#include <string_view>

namespace kolvanta {
struct TLongValue {
    std::string_view Value;
    bool Blank = true;
    // The piece's separator or line end, or the limit.
    std::uint64_t End = 0;
};

// A piece longer than the window, from PieceStart: scanned to its end, cut
// short where only blanks follow up to the line's end (its end is then the
// line end), and its value read. The value may lie in the scanner's Held
// until ReleaseLongValue.
TLongValue TakeLongValue(TLineScanner& Scanner, std::uint64_t PieceStart);

// Gives back the memory a long value took once it has been handed over, so
// that no thread keeps a copy of the longest value after it.
void ReleaseLongValue(TLineScanner& Scanner);
} // namespace kolvanta
