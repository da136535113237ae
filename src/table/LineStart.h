// Where a line starts at the edge of a chunk: a chunk owns the lines that
// start in it, so a scan that does not begin at a line start passes over
// the rest of the line in front of it first. And which lines are comments,
// left out as a blank line is: those whose first byte is the comment byte
// (KOLVANTA_COMMENTS), whatever follows it.
#pragma once
#include "table/ScanWindow.h"

#include <cstdint>

namespace kolvanta {
// The first position in [From, To) at which a line starts (From > 0: the
// byte before it ends a line), or NoPosition. A Ctrl-Z met before it ends
// the input there; CtrlZAt is then set to its position.
std::uint64_t FindLineStart(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            std::uint64_t& CtrlZAt);

// Whether a line whose first byte is First is a comment: the one rule of a
// comment line, for the scans and the quote tracker alike. With quoted
// values kept whole, only a line that begins a record is asked.
inline bool IsCommentLine(unsigned Comment, char First) {
    return static_cast<unsigned char>(First) == Comment;
}

// Where the line after the comment line at LineStart begins, or the limit
// when none does. A Ctrl-Z in it ends the input there: CtrlZAt is then set
// to its position, which is returned.
std::uint64_t SkipCommentLine(TLineScanner& Scanner, std::uint64_t LineStart,
                              std::uint64_t& CtrlZAt);
} // namespace kolvanta
