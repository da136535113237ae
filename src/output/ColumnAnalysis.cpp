#include "output/ColumnAnalysis.h"

#include "output/IntegerTest.h"

namespace kolvanta {
void AnalyseColumns(const TAllFields& Table, TFieldDescriptions& Descriptions) {
    Descriptions.assign(Table.ColumnCount, TFieldDescription{});
    TTableCursor Cursor = StartOfTable(Table);
    std::size_t ValueCount = 0;
    while (NextRecord(Cursor, ValueCount)) {
        for (std::size_t Column = 0; Column < ValueCount; ++Column) {
            const std::string_view Value = NextValue(Cursor);
            TFieldDescription& Description = Descriptions[Column];
            const auto Length = static_cast<std::int64_t>(Value.size());
            if (Length > Description.Width) {
                Description.Width = Length;
            }
            // Once numeric, a column stays so: the test has nothing to add.
            if (Description.FieldType != TFieldType::Numeric && IsInteger(Value)) {
                Description.FieldType = TFieldType::Numeric;
            }
        }
    }
}
} // namespace kolvanta
