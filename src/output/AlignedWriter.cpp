#include "output/AlignedWriter.h"

#include "output/ColumnLayout.h"
#include "textfile/ProgressLine.h"

#include <cstring>
#include <vector>

namespace kolvanta {
namespace {
// Every line has the same length, so the size of the whole output is known
// before the first line; the progress line hears of every block written.
struct TWriteProgress {
    std::uint64_t LineLength;
    std::uint64_t Total;
    std::uint64_t Done = 0;
    std::uint64_t NextReport = 0;

    void CountLine() {
        Done += LineLength;
        if (Done >= NextReport) {
            ShowProgress(TProgressPhase::Writing, Done, Total);
            NextReport = Done + BufferSize;
        }
    }
};

TColumnState StateOf(const TFieldDescription& Description) {
    return static_cast<TColumnState>(Description.Width) |
           (Description.FieldType == TFieldType::Numeric ? NumericColumn : 0);
}

// Every line has the same length: all widths, a gap after every column and
// the line break. A line that fits in the stream's buffer is built there in
// place: blanks first, then every value copied to its spot.
void WriteLinesInPlace(TextStream& OutFile, const TAllFields& Table,
                       const TFieldDescriptions& Descriptions, std::size_t LineLength,
                       TWriteProgress& Progress) {
    // Where each value starts within the line, and whether it is right-aligned.
    std::vector<std::size_t> Starts(Descriptions.size());
    std::size_t Start = 0;
    for (std::size_t Column = 0; Column < Descriptions.size(); ++Column) {
        Starts[Column] = Start;
        Start += static_cast<std::size_t>(Descriptions[Column].Width) + ColumnGap.size();
    }
    TTableCursor Cursor = StartOfTable(Table);
    std::size_t ValueCount = 0;
    while (NextRecord(Cursor, ValueCount)) {
        char* Line = ReserveBytes(OutFile, LineLength);
        std::memset(Line, ' ', LineLength - OutputLineBreak.size());
        std::memcpy(Line + LineLength - OutputLineBreak.size(), OutputLineBreak.data(),
                    OutputLineBreak.size());
        for (std::size_t Column = 0; Column < ValueCount; ++Column) {
            const std::string_view Value = NextValue(Cursor);
            const std::size_t At =
                Starts[Column] + LayOutCell(StateOf(Descriptions[Column]), Value.size()).Before;
            CopyValueBytes(Line + At, Value);
        }
        Progress.CountLine();
    }
}

// Lines longer than the buffer go out cell by cell.
void WriteLinesByCell(TextStream& OutFile, const TAllFields& Table,
                      const TFieldDescriptions& Descriptions, TWriteProgress& Progress) {
    TTableCursor Cursor = StartOfTable(Table);
    std::size_t ValueCount = 0;
    while (NextRecord(Cursor, ValueCount)) {
        std::size_t Column = 0;
        for (; Column < ValueCount; ++Column) {
            WriteCell(OutFile, NextValue(Cursor), Descriptions[Column]);
        }
        // A short record is padded with empty cells up to the column count.
        for (; Column < Descriptions.size(); ++Column) {
            WriteCell(OutFile, std::string_view(), Descriptions[Column]);
        }
        EndLine(OutFile);
        Progress.CountLine();
    }
}
} // namespace

void WriteCell(TextStream& OutFile, std::string_view Value, const TFieldDescription& Column) {
    const TCellFill Fill = LayOutCell(StateOf(Column), Value.size());
    WriteBlanks(OutFile, static_cast<std::size_t>(Fill.Before));
    WriteText(OutFile, Value);
    WriteBlanks(OutFile, static_cast<std::size_t>(Fill.After));
}

void WriteAlignedTable(TextStream& OutFile, const TAllFields& Table,
                       const TFieldDescriptions& Descriptions) {
    std::size_t LineLength = OutputLineBreak.size();
    for (const TFieldDescription& Description : Descriptions) {
        LineLength += static_cast<std::size_t>(Description.Width) + ColumnGap.size();
    }
    TWriteProgress Progress{LineLength, LineLength * static_cast<std::uint64_t>(Table.RowCount)};
    if (LineLength <= BufferSize) {
        WriteLinesInPlace(OutFile, Table, Descriptions, LineLength, Progress);
    } else {
        WriteLinesByCell(OutFile, Table, Descriptions, Progress);
    }
    CloseStream(OutFile);
}
} // namespace kolvanta
