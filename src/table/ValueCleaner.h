// Turns a piece of a line, the bytes between two separators or a separator
// and a line end, into its value: trimmed of blanks, and freed of the double
// quotes that frame it. A piece with plain edges (HasPlainEdges) is its own
// value, which the hot scans test without a call.
#pragma once
#include "table/BlankTrimmer.h"

#include <array>
#include <string_view>

namespace kolvanta {
// A value that begins and ends with a double quote loses that pair, and each
// doubled quote inside becomes one; any other value comes back as it is.
// Where doubled quotes must become one, the result is written to Unquoted,
// which has room for Value's bytes; it may be where Value's own bytes begin
// (the result is never longer, and each byte is written at or before where
// it was read).
std::string_view UnquoteValue(std::string_view Value, char* Unquoted);

// The value that a piece of a line between two separators gives: trimmed,
// then freed of its quotes (into Unquoted when doubled quotes inside must
// become one). Blank is set when the piece holds nothing but blanks, which
// is not the same as an empty value: "" gives one too.
std::string_view CleanValue(std::string_view Piece, char* Unquoted, bool& Blank);

// How a byte at a piece's edge lets the piece be taken as it is: Last for
// a byte that ends no blank, First for one that begins no blank and is not
// the quote, each 1 for such a byte and 0 for any other. Visible ASCII is
// both (the quote a plain last byte only), and so are most bytes of other
// characters: the letters of most scripts begin and end with bytes that no
// blank has at that end. The two tables are one object, so that the hot
// loops reach both from one address.
struct TPlainEdges {
    std::array<unsigned char, 256> First;
    std::array<unsigned char, 256> Last;
};
inline constexpr TPlainEdges PlainEdges = [] {
    TPlainEdges Tables{};
    for (unsigned Value = 0; Value < 256; ++Value) {
        const auto Byte = static_cast<unsigned char>(Value);
        Tables.First[Byte] = CanBeginBlank(Byte) || Byte == '"' ? 0 : 1;
        Tables.Last[Byte] = CanEndBlank(Byte) ? 0 : 1;
    }
    return Tables;
}();

// Whether a piece or a line may begin with Byte as it is: no blank begins
// with it, and it is not the quote.
inline bool HasPlainStart(char Byte) {
    return PlainEdges.First[static_cast<unsigned char>(Byte)] != 0;
}

// Whether a piece may end with Byte as it is: no blank ends with it.
inline bool HasPlainEnd(char Byte) {
    return PlainEdges.Last[static_cast<unsigned char>(Byte)] != 0;
}

// Whether a piece that starts with First and ends with Last (the same byte
// for a piece of one) is its own value, neither trimmed nor unquoted: a
// look into each table and one test decide it. The one rule of a plain
// piece, for every cleaning.
inline bool HasPlainEdges(char First, char Last) {
    return (PlainEdges.First[static_cast<unsigned char>(First)] &
            PlainEdges.Last[static_cast<unsigned char>(Last)]) != 0;
}

// CleanValue for the pieces of the hot scans: most are empty or have plain
// edges, and are taken as they are without a call. The scans hand each value over before they clean
// the next piece, so every piece may be unquoted into the same Unquoted.
inline std::string_view CleanPiece(std::string_view Piece, char* Unquoted, bool& Blank) {
    if (Piece.empty()) {
        Blank = true;
        return Piece;
    }
    if (HasPlainEdges(Piece.front(), Piece.back())) {
        Blank = false;
        return Piece;
    }
    // A flag of its own for the call, so that the caller's stays in a
    // register on the quick ways.
    bool Only = false;
    const std::string_view Value = CleanValue(Piece, Unquoted, Only);
    Blank = Only;
    return Value;
}
} // namespace kolvanta
