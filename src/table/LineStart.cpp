#include "table/LineStart.h"

#include "bytes/ByteScan.h"

#include <algorithm>

namespace kolvanta {
std::uint64_t FindLineStart(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            std::uint64_t& CtrlZAt) {
    // A line starts at P when the byte at P - 1 ends a line.
    std::uint64_t Pos = From - 1;
    while (Pos < To - 1) {
        const TWindowBytes Window = WindowHolding(Scanner, Pos);
        const char* const Start = Window.At(Pos);
        const std::uint64_t StopAt = std::min<std::uint64_t>(To - 1, Window.End());
        const char* const Stop = Window.At(StopAt);
        const char* const Hit = FindLineEnd(Start, Stop);
        if (Hit != Stop) {
            const std::uint64_t At = Pos + static_cast<std::uint64_t>(Hit - Start);
            if (*Hit == CtrlZ) {
                CtrlZAt = At;
                return NoPosition;
            }
            return At + 1;
        }
        Pos = StopAt;
    }
    return NoPosition;
}

std::uint64_t SkipCommentLine(TLineScanner& Scanner, std::uint64_t LineStart,
                              std::uint64_t& CtrlZAt) {
    const std::uint64_t Next = FindLineStart(Scanner, LineStart + 1, Scanner.Limit, CtrlZAt);
    if (Next != NoPosition) {
        return Next;
    }
    // A line end as the input's last byte starts no line before the limit.
    return CtrlZAt != NoPosition ? CtrlZAt : Scanner.Limit;
}
} // namespace kolvanta
