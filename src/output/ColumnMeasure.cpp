#include "output/ColumnMeasure.h"

#include "output/IntegerTest.h"
#include "output/LongValueReading.h"

namespace kolvanta {
namespace {
// The room a list starts from when it has none.
constexpr std::size_t SmallestRoom = 64;
} // namespace

void GrowColumns(TColumnMeasure& Measure, std::size_t Column) {
    TColumnList& Columns = Measure.Columns;
    if (Column >= Columns.capacity()) {
        // Doubling from the room a worker reserves, so that every list of
        // the same columns ends with the same room, on any thread.
        std::size_t Room = std::max(Columns.capacity(), SmallestRoom);
        while (Room <= Column) {
            Room *= 2;
        }
        Columns.reserve(Room);
    }
    Columns.resize(Column + 1, TColumnState{0});
}

void MarkNumeric(TColumnState& Column) {
    Column |= NumericColumn;
}

void MeasureLongValue(TColumnState& Column, TLongValueText& Text) {
    const std::uint64_t Length = LongValueLength(Text);
    WidenColumn(Column, Length);
    // A longer value is never an integer (IsInteger).
    if (IsNumericColumn(Column) || Length > MaxIntegerLength) {
        return;
    }
    TKeptValue Kept;
    ReadLongValue(Text, false, true, Kept);
    if (Kept.Whole && IsInteger(Kept.Value())) {
        Column |= NumericColumn;
    }
}
} // namespace kolvanta
