#include "output/ScreenColumnMeasure.h"

#include "output/IntegerTest.h"

#include <array>
#include <cstring>

namespace kolvanta {
void MeasureLongScreenValue(TColumnState& Column, TLongValueText& Text) {
    // Once numeric, a column stays so, and a longer value is never an
    // integer (IsInteger): the bytes are kept only while both may matter.
    bool Keeps = !IsNumericColumn(Column);
    std::array<char, MaxIntegerLength> Bytes;
    std::size_t Size = 0;
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        CountPieceWidth(Counter, Piece);
        if (Keeps && Piece.size() <= Bytes.size() - Size) {
            std::memcpy(Bytes.data() + Size, Piece.data(), Piece.size());
            Size += Piece.size();
        } else {
            Keeps = false;
        }
    }
    WidenColumn(Column, FinishWidth(Counter));
    if (Keeps && IsInteger(std::string_view(Bytes.data(), Size))) {
        Column |= NumericColumn;
    }
}
} // namespace kolvanta
