// Cuts one trimmed input line into the values of the current record. A
// separator always ends a value; a separator at the very end of the line
// adds no empty value. Every value is trimmed, and a value framed by double
// quotes is freed of them.
#pragma once
#include "table/TableModel.h"

#include <string_view>

namespace kolvanta {
// Fills Record with the values of Line, at least one. The values are views
// into Line or into Record.Unquoted.
void SplitLine(std::string_view Line, char Separator, TFields& Record);

// A value that begins and ends with a double quote loses that pair, and each
// doubled quote inside becomes one; any other value comes back as it is.
// Unquoted must have room for the result without growing.
std::string_view UnquoteValue(std::string_view Value, std::string& Unquoted);

// The value that a piece of a line between two separators gives: trimmed,
// then freed of its quotes (into Unquoted when doubled quotes inside must
// become one). Blank is set when the piece holds nothing but blanks, which
// is not the same as an empty value: "" gives one too.
std::string_view CleanValue(std::string_view Piece, std::string& Unquoted, bool& Blank);

// CleanValue for the pieces of the hot scans: most are empty, or start and
// end with a visible ASCII character other than a quote, and are taken as
// they are without a call.
inline std::string_view CleanPiece(std::string_view Piece, std::string& Unquoted, bool& Blank) {
    if (Piece.empty()) {
        Blank = true;
        return Piece;
    }
    // One test without branches: visible ASCII (21 to 7E) at both ends, no
    // quote in front.
    const unsigned First = static_cast<unsigned char>(Piece.front());
    const unsigned Last = static_cast<unsigned char>(Piece.back());
    if ((First - 0x21u < 0x5Eu) & (First != '"') & (Last - 0x21u < 0x5Eu)) {
        Blank = false;
        return Piece;
    }
    return CleanValue(Piece, Unquoted, Blank);
}
} // namespace kolvanta
