/*
 * Turns measured column widths into a line's cell offsets, and those offsets into compact places
 * for short values.
 */
#include "output/ColumnLayout.h"

#include <algorithm>
#include <limits>

namespace kolvanta {
void LayOutCells(TColumnList& Columns) {
    std::uint64_t Start = 0;
    for (TColumnState& Column : Columns) {
        const std::uint64_t Width = ColumnWidth(Column);
        // Width is read first, as this overwrites it; widths 3 and 5 give starts 0 and 5, and the
        // closing offset 12.
        Column = Start << 1 | (Column & NumericColumn);
        Start += Width + ColumnGapSize;
    }
    Columns.push_back(Start << 1);
}

TShortPlaceList PlaceShortValues(const TCellStart* Cells, std::size_t ColumnCount,
                                 std::uint64_t Longest) {
    TShortPlaceList Places(ColumnCount);
    // No Base exceeds this offset, so one check covers every 32-bit cast below.
    if (CellOffset(Cells[ColumnCount]) > std::numeric_limits<std::uint32_t>::max()) {
        return Places;
    }
    Longest = std::min<std::uint64_t>(Longest, std::numeric_limits<std::uint8_t>::max());
    for (std::size_t Column = 0; Column < ColumnCount; ++Column) {
        const std::uint64_t Start = CellOffset(Cells[Column]);
        const std::uint64_t End = CellOffset(Cells[Column + 1]) - ColumnGapSize;
        const bool Numeric = (Cells[Column] & NumericColumn) != 0;
        TShortPlace& Place = Places[Column];
        Place.Limit = static_cast<std::uint8_t>(std::min(End - Start, Longest));
        Place.Mask = static_cast<std::int8_t>(Numeric ? -1 : 0);
        // With End 10, a 2-byte number lands at 10 - 2 = 8; for text the mask makes the
        // subtraction 0.
        Place.Base = static_cast<std::uint32_t>(Numeric ? End : Start);
    }
    return Places;
}
} // namespace kolvanta
