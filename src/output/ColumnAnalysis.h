// Measures every column of the table and decides its type: the width is the
// longest value's length in bytes, and one value that reads as an integer
// makes the column numeric.
#pragma once
#include "table/TableModel.h"

#include <cstdint>
#include <vector>

namespace kolvanta {
// How a column is aligned: text to the left, numbers to the right.
enum class TFieldType : char { Text = 'S', Numeric = 'N' };

// One column of the table as the writer needs it.
struct TFieldDescription {
    // Length in bytes of the longest value of the column.
    std::int64_t Width = 0;
    TFieldType FieldType = TFieldType::Text;
};
using TFieldDescriptions = std::vector<TFieldDescription>;

// One pass over every stored value. Records shorter than the column count
// read as empty in the missing places, which changes neither width nor type.
void AnalyseColumns(const TAllFields& Table, TFieldDescriptions& Descriptions);
} // namespace kolvanta
