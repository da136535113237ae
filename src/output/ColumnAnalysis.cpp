/*
 * Folds every stored value into one packed width-and-flag state per column, then unpacks the
 * states into the descriptions the writer pads by.
 */
#include "output/ColumnAnalysis.h"

#include "output/ColumnLayout.h"

#include <vector>

namespace kolvanta {
void AnalyseColumns(const TAllFields& Table, TFieldDescriptions& Descriptions) {
    std::vector<TColumnState> Columns(Table.ColumnCount, TColumnState{0});
    TTableCursor Cursor = StartOfTable(Table);
    std::size_t ValueCount = 0;
    while (NextRecord(Cursor, ValueCount)) {
        for (std::size_t Column = 0; Column < ValueCount; ++Column) {
            MeasureValue(Columns[Column], NextValue(Cursor));
        }
    }
    // Whatever the caller's list held is discarded; a column without a non-empty value ends with
    // width 0 as Text.
    Descriptions.assign(Table.ColumnCount, TFieldDescription{});
    for (std::size_t Column = 0; Column < Columns.size(); ++Column) {
        Descriptions[Column].Width = static_cast<std::int64_t>(ColumnWidth(Columns[Column]));
        Descriptions[Column].FieldType =
            IsNumericColumn(Columns[Column]) ? TFieldType::Numeric : TFieldType::Text;
    }
}
} // namespace kolvanta
