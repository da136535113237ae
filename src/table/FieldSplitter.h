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
} // namespace kolvanta
