/*
 * Reads a long value once, piece by piece, adding up its width while keeping a copy of its bytes
 * as long as they fit.
 */
#include "output/LongValueReading.h"

#include "output/DisplayWidth.h"

#include <cstring>

namespace kolvanta {
std::uint64_t ReadLongValue(TLongValueText& Text, bool Screen, bool Keep, TKeptValue& Kept) {
    Kept.Size = 0;
    Kept.Whole = Keep;
    std::uint64_t Length = 0;
    TWidthCounter Counter;
    std::string_view Piece;
    while (NextLongPiece(Text, Piece)) {
        Length += Piece.size();
        if (Screen) {
            CountPieceWidth(Counter, Piece);
        }
        // After pieces of 200 and 100 bytes only 55 were free, so Whole turns false and stays so:
        // a later short piece is never joined on after a hole.
        if (Kept.Whole && Piece.size() <= MaxIntegerLength - Kept.Size) {
            std::memcpy(Kept.Bytes.data() + Kept.Size, Piece.data(), Piece.size());
            Kept.Size += Piece.size();
        } else {
            Kept.Whole = false;
        }
    }
    return Screen ? FinishWidth(Counter) : Length;
}
} // namespace kolvanta
