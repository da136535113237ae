// A piece longer than the window: scanned to its end through as many
// windows as it takes, its blanks trimmed as characters on the way. Its kept
// text is never read whole: the value stays in the input, where a sink reads
// it in pieces (table/LongValueText.h), so that neither a long run of blanks
// nor a long value costs more memory than the window.
#pragma once
#include "table/LongValueText.h"
#include "table/ScanWindow.h"

#include <cstdint>

namespace kolvanta {
struct TLongValue {
    // The value, when the piece is not Blank.
    TLongValueText Text;
    bool Blank = true;
    // The piece's separator or line end, or the limit.
    std::uint64_t End = 0;
};

// A piece longer than the window, from PieceStart: scanned to its end, cut
// short where only blanks follow up to the line's end (its end is then the
// line end), and its value found, not read.
TLongValue TakeLongValue(TLineScanner& Scanner, std::uint64_t PieceStart);
} // namespace kolvanta
