/*
 * Replaces each measured width by its cell's running offset.
 */
#include "output/ColumnLayout.h"

namespace kolvanta {
void LayOutCells(TColumnList& Columns) {
    std::uint64_t Start = 0;
    for (TColumnState& Column : Columns) {
        const std::uint64_t Width = ColumnWidth(Column);
        // Widths 3 (numeric) and 5 become 1, 10 and a closing 24.
        Column = Start << 1 | (Column & NumericColumn);
        Start += Width + ColumnGapSize;
    }
    Columns.push_back(Start << 1);
}
} // namespace kolvanta
