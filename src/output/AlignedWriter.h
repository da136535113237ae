// Writes the analysed table as aligned text: one line per stored record,
// every value padded with blanks to its column's width (numeric columns
// aligned right, so padded on the left; text columns aligned left, padded on
// the right), two blanks after every column, CR LF after every line. Closes
// the output file when done.
#pragma once
#include "output/ColumnAnalysis.h"
#include "output/ColumnLayout.h"
#include "table/TableModel.h"
#include "textfile/TextStream.h"

#include <string_view>

namespace kolvanta {
void WriteAlignedTable(TextStream& OutFile, const TAllFields& Table,
                       const TFieldDescriptions& Descriptions);

// Writes one cell and its gap.
void WriteCell(TextStream& OutFile, std::string_view Value, const TFieldDescription& Column);
} // namespace kolvanta
