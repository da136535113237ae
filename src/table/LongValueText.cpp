/*
 * Reads a value that stays in the input through one fixed buffer, a bufferful at a time.
 * MakeLongValueText sets the bounds and the buffer, and NextLongPiece and LongValueLength then
 * each repeat the same two steps: read raw bytes, then squeeze out in place those that are not
 * part of the value. Both use the same buffer, so counting destroys a piece handed out before.
 */
#include "table/LongValueText.h"

#include "table/QuotedScan.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
namespace {
// Reads the raw bytes of the text from Position on into its buffer, as
// many as fit; returns their count.
std::size_t ReadRaw(TLongValueText& Text, std::uint64_t Position) {
    // The minimum is taken in 64 bits, so a remainder too large for size_t is cut to Room before
    // the cast.
    const auto Size =
        static_cast<std::size_t>(std::min<std::uint64_t>(Text.Room, Text.End - Position));
    ReadExactly(Text.Source, Position, Text.Buffer, Size);
    return Size;
}

// Frees in place the Size raw bytes read at Position as the text's kind
// says; returns the bytes kept.
std::size_t FreeRaw(const TLongValueText& Text, std::uint64_t Position, std::size_t Size,
                    bool& QuoteKept, bool& CrKept) {
    if (Text.Quoted) {
        return FreeQuotedPiece(Text, Text.Buffer, Position, Size, QuoteKept, CrKept);
    }
    return Text.Framed ? DropDoubledQuotes(Text.Buffer, Size, QuoteKept) : Size;
}
} // namespace

TLongValueText MakeLongValueText(TLineScanner& Scanner, std::uint64_t KeptStart,
                                 std::uint64_t KeptEnd) {
    TLongValueText Text;
    Text.Source = Scanner.Source;
    const TByteRoom Room = UnquotedRoom(Scanner);
    Text.Buffer = Room.Bytes;
    Text.Room = Room.Size;
    // Two bytes at least, so that a lone quote is not taken for both the opening and the closing
    // one.
    Text.Framed = KeptEnd - KeptStart >= 2 && ReadByteAt(Scanner, KeptStart) == '"' &&
                  ReadByteAt(Scanner, KeptEnd - 1) == '"';
    Text.Start = KeptStart + (Text.Framed ? 1 : 0);
    Text.End = KeptEnd - (Text.Framed ? 1 : 0);
    Text.Next = Text.Start;
    if (!Text.Framed) {
        Text.Length = Text.End - Text.Start;
    }
    return Text;
}

std::size_t DropDoubledQuotes(char* Bytes, std::size_t Size, bool& QuoteKept) {
    std::size_t Kept = 0;
    std::size_t Read = 0;
    while (Read < Size) {
        if (QuoteKept && Bytes[Read] == '"') {
            // The second quote of a doubled pair.
            QuoteKept = false;
            ++Read;
            continue;
        }
        // Up to and including the next quote, which stays.
        const auto* Quote = static_cast<const char*>(std::memchr(Bytes + Read, '"', Size - Read));
        const std::size_t Stop =
            Quote == nullptr ? Size : static_cast<std::size_t>(Quote - Bytes) + 1;
        // The ranges may overlap, as Kept never passes Read. With a""b, the first round keeps a",
        // the second quote is skipped, and b moves from index 3 to 2, giving 3 bytes.
        std::memmove(Bytes + Kept, Bytes + Read, Stop - Read);
        Kept += Stop - Read;
        Read = Stop;
        QuoteKept = Quote != nullptr;
    }
    return Kept;
}

std::uint64_t LongValueLength(TLongValueText& Text) {
    if (Text.Length == NoPosition) {
        std::uint64_t Length = 0;
        // Flags of its own, so that counting leaves the reading state in Text alone.
        bool QuoteKept = false;
        bool CrKept = false;
        for (std::uint64_t Position = Text.Start; Position < Text.End;) {
            const std::size_t Size = ReadRaw(Text, Position);
            Length += FreeRaw(Text, Position, Size, QuoteKept, CrKept);
            Position += Size;
        }
        Text.Length = Length;
    }
    return Text.Length;
}

bool NextLongPiece(TLongValueText& Text, std::string_view& Piece) {
    while (Text.Next < Text.End) {
        const std::size_t Size = ReadRaw(Text, Text.Next);
        const std::size_t Kept = FreeRaw(Text, Text.Next, Size, Text.QuoteKept, Text.CrKept);
        // Advances by the raw bytes read, not by those kept.
        Text.Next += Size;
        // A read may keep nothing, as when it holds only the second quote of a pair; the loop then
        // reads on.
        if (Kept > 0) {
            Piece = std::string_view(Text.Buffer, Kept);
            return true;
        }
    }
    return false;
}
} // namespace kolvanta
