// The columns measured over a part of the input: every column's width and
// type so far, and the largest value count of a record. Each thread of the
// measuring pass keeps one, and the pass merges them at its end.
#pragma once
#include "output/ColumnLayout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kolvanta {
// The sink of the measuring pass: the columns that have held a non-empty
// value so far, and the largest value count.
struct TColumnMeasure {
    std::vector<TColumnState> Columns;
    std::size_t ColumnCount = 0;

    void TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Columns.size()) {
            Columns.resize(Column + 1, TColumnState{0});
        }
        MeasureValue(Columns[Column], Value);
    }
    void EndRecord(std::size_t ValueCount) { ColumnCount = std::max(ColumnCount, ValueCount); }
};
} // namespace kolvanta
