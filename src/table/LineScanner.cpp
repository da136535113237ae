#include "table/LineScanner.h"

#include "table/BlankTrimmer.h"
#include "table/LineStart.h"

#include <algorithm>

namespace kolvanta {
bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source, std::uint64_t Limit,
                    char Separator, std::size_t Capacity, TQuoting Quoting, unsigned Comment) {
    Scanner.Source = Source;
    Scanner.Limit = Limit;
    Scanner.Separator = Separator;
    Scanner.Quoting = Quoting;
    Scanner.Comment = Comment;
    Scanner.BlankSeparator = IsAsciiBlank(static_cast<unsigned char>(Separator));
    Scanner.InBlanks = FindSeparatorInBlanks(Separator);
    Scanner.BlanksStopAt = 0;
    // Blanks around a separator inside one are looked at beyond the window
    // only where the separator can be a byte of a blank.
    return PrepareWindow(Scanner, Capacity, Scanner.InBlanks.Inside);
}

void ReleaseScanner(TLineScanner& Scanner) {
    ReleaseWindow(Scanner);
}

namespace detail {
bool FindFirstLine(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To, bool AtLineStart,
                   std::uint64_t MaxRecords, std::uint64_t& Pos, TScanResult& Result) {
    To = std::min(To, Scanner.Limit);
    Pos = From;
    if (!AtLineStart && From < To) {
        Pos = FindLineStart(Scanner, From, To, Result.CtrlZAt);
        if (Pos == NoPosition) {
            Result.End = To;
            return false;
        }
    }
    if (Pos >= To || MaxRecords == 0) {
        Result.End = Pos;
        return false;
    }
    // Positions start over with every scan.
    Scanner.BlanksStopAt = 0;
    return true;
}
} // namespace detail
} // namespace kolvanta
