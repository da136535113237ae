#include "table/RecordReader.h"

#include "table/BlankTrimmer.h"
#include "table/FieldSplitter.h"
#include "textfile/ProgressLine.h"

#include <string>

namespace kolvanta {
void ReadRecords(TextStream& InFile, char Separator, bool SkipFirstLine, TAllFields& Table,
                 std::int64_t& RecordCount) {
    bool FirstLine = true;
    std::string Spill;
    TFields Record;
    // The progress line hears of every refill of the input.
    const std::uint64_t InputSize = StreamSize(InFile);
    std::uint64_t BytesSeen = 0;
    while (!AtEnd(InFile)) {
        if (InFile.BytesRead != BytesSeen) {
            BytesSeen = InFile.BytesRead;
            ShowProgress(TProgressPhase::Reading, BytesSeen, InputSize);
        }
        // Trimming stops in front of an opening separator, so that a blank
        // separator such as a tab keeps the empty first value it announces.
        const std::string_view Line = TrimBlanksUntil(ReadLine(InFile, Spill), Separator);
        if (Line.empty()) {
            continue;
        }
        ++RecordCount;
        if (!(SkipFirstLine && FirstLine)) {
            SplitLine(Line, Separator, Record);
            StoreRecord(Table, Record);
        }
        FirstLine = false;
    }
    CloseStream(InFile);
}
} // namespace kolvanta
