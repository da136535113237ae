#include "output/KindColumnMeasure.h"

#include "output/DisplayWidth.h"
#include "output/IntegerTest.h"

#include <array>
#include <cstring>

namespace kolvanta {
void MeasureLongValueKind(TColumnState& Column, TLongValueText& Text, bool Screen,
                          const TDecimalMarks* Marks) {
    bool Keeps = Marks != nullptr && (Column & TextSeen) == 0;
    // Room for the padding that the integer test may read.
    std::array<char, MaxIntegerLength + IntegerPadding> Bytes{};
    std::size_t Size = 0;
    std::uint64_t Length = 0;
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        Length += Piece.size();
        if (Screen) {
            CountPieceWidth(Counter, Piece);
        }
        if (Keeps && Piece.size() <= MaxIntegerLength - Size) {
            std::memcpy(Bytes.data() + Size, Piece.data(), Piece.size());
            Size += Piece.size();
        } else if (Keeps) {
            // Too long for a number: text.
            Column |= TextSeen;
            Keeps = false;
        }
    }
    WidenColumn(Column, Screen ? FinishWidth(Counter) : Length);
    if (Keeps) {
        NoteValueKind(Column, std::string_view(Bytes.data(), Size), *Marks);
    }
}
} // namespace kolvanta
