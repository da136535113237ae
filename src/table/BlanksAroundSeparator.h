// The look at blanks where the separator can be a byte of a blank of two or
// three bytes (the A0 of a no-break space, say), so that a line is trimmed
// as characters before it is cut: the blanks opening a line are passed over
// whole, and where a separator may stand inside a blank, a look ahead tells
// whether only blanks follow it up to the line's end, which then ends where
// they begin. The bytes looked at may lie beyond the window.
#pragma once
#include "table/BlankTrimmer.h"
#include "table/ScanWindow.h"

#include <cstddef>
#include <cstdint>

namespace kolvanta {
// How the scan meets the separator in blanks: never (Apart), as a byte that
// follows others inside a blank (Follows: A0 ends a no-break space), or
// as the first byte of one (Leads: C2 begins it). ApartAtLineStarts is
// Apart with every line's first byte looked at, as the two others look at
// it, for comment lines; Apart looks at none.
enum class TBlankMeet { Apart, ApartAtLineStarts, Follows, Leads };

// Whether the piece end at window index Hit, the piece starting at At,
// may be a separator inside a blank, so that FindTrailingBlanks must judge
// it. A quick look that may answer yes too often, never too seldom.
template <TBlankMeet Meet>
inline bool MayStandInBlank(const TSeparatorInBlanks& InBlanks, const TWindowView& View,
                            std::size_t At, std::size_t Hit) {
    if constexpr (Meet == TBlankMeet::ApartAtLineStarts) {
        return false;
    }
    if constexpr (Meet == TBlankMeet::Leads) {
        // The byte after a lead is a continuation byte, or lies past the
        // window.
        const auto Next = static_cast<unsigned char>(View.Bytes[Hit + 1]);
        if (View.Bytes[Hit] == View.Separator &&
            ((Next >= 0x80 && Next <= 0xBF) || Hit + 1 >= View.Size)) {
            return true;
        }
    }
    return Hit > At && InBlanks.Follows[static_cast<unsigned char>(View.Bytes[Hit - 1])];
}

// Where a separator stands inside a blank and only blanks follow it up to
// the line's end: Start, the first of the line's trailing blanks, and
// LineEnd, the position of its line end or the limit. Start is NoPosition
// when the separator is to cut the line as usual.
struct TTrailingBlanks {
    std::uint64_t Start = NoPosition;
    std::uint64_t LineEnd = NoPosition;
};

// For a separator at SeparatorAt that ends the piece starting at
// PieceStart: whether it stands inside a blank of two or three bytes that
// only blanks follow up to the line's end, and where those begin. Looks no
// further back than PieceStart.
TTrailingBlanks FindTrailingBlanks(TLineScanner& Scanner, std::uint64_t PieceStart,
                                   std::uint64_t SeparatorAt);

// Passes over the blank characters that open a line at Position, blanks of
// two or three bytes whole even where the separator is one of their bytes,
// stopping in front of a character that begins with the separator, a line
// end or anything that is not blank. Returns where the line's first piece
// begins.
std::uint64_t SkipOpeningBlanks(TLineScanner& Scanner, std::uint64_t Position);
} // namespace kolvanta
