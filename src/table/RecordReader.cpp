#include "table/RecordReader.h"

#include "table/BlankTrimmer.h"
#include "table/FieldSplitter.h"

#include <string>

namespace kolvanta {
void ReadRecords(TRunState& Run) {
    bool FirstLine = true;
    std::string Spill;
    TFields Record;
    while (!AtEnd(Run.InFile)) {
        // Trimming stops in front of an opening separator, so that a blank
        // separator such as a tab keeps the empty first value it announces.
        const std::string_view Line = TrimBlanksUntil(ReadLine(Run.InFile, Spill), Run.Separator);
        if (Line.empty()) {
            continue;
        }
        ++Run.RecordCount;
        if (!(Run.SkipFirstLine && FirstLine)) {
            SplitLine(Line, Run.Separator, Record);
            StoreRecord(Run.Table, Record);
        }
        FirstLine = false;
    }
    CloseStream(Run.InFile);
}
} // namespace kolvanta
