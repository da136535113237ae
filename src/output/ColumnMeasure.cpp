#include "output/ColumnMeasure.h"

#include "output/IntegerTest.h"

#include <array>
#include <cstring>

namespace kolvanta {
namespace {
// The room a list starts from when it has none.
constexpr std::size_t SmallestRoom = 64;

// Reads the whole value into Bytes, which has room for MaxIntegerLength;
// false when it is longer.
bool ReadShortValue(TLongValueText& Text, std::array<char, MaxIntegerLength>& Bytes,
                    std::size_t& Size) {
    Size = 0;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        if (Piece.size() > Bytes.size() - Size) {
            return false;
        }
        std::memcpy(Bytes.data() + Size, Piece.data(), Piece.size());
        Size += Piece.size();
    }
    return true;
}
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

void MeasureLongValue(TColumnState& Column, TLongValueText& Text) {
    const std::uint64_t Length = LongValueLength(Text);
    WidenColumn(Column, Length);
    // A longer value is never an integer (IsInteger).
    if (IsNumericColumn(Column) || Length > MaxIntegerLength) {
        return;
    }
    std::array<char, MaxIntegerLength> Bytes;
    std::size_t Size = 0;
    if (ReadShortValue(Text, Bytes, Size) && IsInteger(std::string_view(Bytes.data(), Size))) {
        Column |= NumericColumn;
    }
}
} // namespace kolvanta
