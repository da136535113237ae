// Measures every column of the table and decides its type: the width is the
// longest value's length in bytes, and one value that reads as an integer
// makes the column numeric.
#pragma once
#include "table/TableModel.h"

namespace kolvanta {
// One pass over every stored value. Records shorter than the column count
// read as empty in the missing places, which changes neither width nor type.
void AnalyseColumns(const TAllFields& Table, TFieldDescriptions& Descriptions);
} // namespace kolvanta
