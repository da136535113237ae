#include "output/AlignedWriter.h"

namespace kolvanta {
void WriteCell(TextStream& OutFile, std::string_view Value, const TFieldDescription& Column) {
    const auto Fill = static_cast<std::size_t>(Column.Width) - Value.size();
    if (Column.FieldType == 'N') {
        WriteBlanks(OutFile, Fill);
        WriteText(OutFile, Value);
    } else {
        WriteText(OutFile, Value);
        WriteBlanks(OutFile, Fill);
    }
    WriteText(OutFile, ColumnGap);
}

void WriteAlignedTable(TextStream& OutFile, const TAllFields& Table,
                       const TFieldDescriptions& Descriptions) {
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
    }
    CloseStream(OutFile);
}
} // namespace kolvanta
