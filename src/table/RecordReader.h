// Reads the open input file into the table: every line trimmed, empty lines
// passed over, the non-empty ones counted, the first of them left out under
// -N, every other one split and stored. Closes the input file at its end.
#pragma once
#include "table/TableModel.h"
#include "textfile/TextStream.h"

#include <cstdint>

namespace kolvanta {
// RecordCount grows by every non-empty line, the one left out included.
void ReadRecords(TextStream& InFile, char Separator, bool SkipFirstLine, TAllFields& Table,
                 std::int64_t& RecordCount);
} // namespace kolvanta
