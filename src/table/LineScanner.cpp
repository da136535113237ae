#include "table/LineScanner.h"

#include "table/BlankTrimmer.h"
#include "table/LineStart.h"

#include <algorithm>

namespace kolvanta {
bool PrepareScanner(TLineScanner& Scanner, const TByteSource& Source, std::uint64_t Limit,
                    char Separator, std::size_t Capacity, TQuoting Quoting) {
    Capacity = std::max(Capacity, SmallestWindow);
    Scanner.Source = Source;
    Scanner.Limit = Limit;
    Scanner.Separator = Separator;
    Scanner.Quoting = Quoting;
    Scanner.BlankSeparator = IsAsciiBlank(static_cast<unsigned char>(Separator));
    Scanner.InBlanks = FindSeparatorInBlanks(Separator);
    Scanner.AheadStart = 0;
    Scanner.AheadSize = 0;
    Scanner.BlanksStopAt = 0;
    if (Scanner.Capacity != Capacity) {
        Scanner.Capacity = 0;
        Scanner.Buffer = TryAllocateBlock(Capacity + WindowPadding);
        Scanner.Unquoted = TryAllocateBlock(Capacity + ValuePadding);
        if (!Scanner.Buffer || !Scanner.Unquoted) {
            return false;
        }
        Scanner.Capacity = Capacity;
    }
    // Blanks around a separator inside one are looked at beyond the window
    // only where the separator can be a byte of a blank.
    if (Scanner.InBlanks.Inside && !Scanner.Ahead) {
        Scanner.Ahead = TryAllocateBlock(AheadCapacity);
        if (!Scanner.Ahead) {
            return false;
        }
    }
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    return true;
}

void ReleaseScanner(TLineScanner& Scanner) {
    Scanner.Buffer.reset();
    Scanner.Capacity = 0;
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    Scanner.Unquoted.reset();
    Scanner.Ahead.reset();
    Scanner.AheadStart = 0;
    Scanner.AheadSize = 0;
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
