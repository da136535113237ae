/*
 * Builds the columns, cell tables and buffer sizes that the formatter tests run on, and turns a
 * thrown failure into a code they can compare.
 */
#include "FormatterCases.h"

namespace kolvanta::testing_support {
TColumnState Text(std::uint64_t Width) {
    return MakeColumn(Width, false);
}

TColumnState Number(std::uint64_t Width) {
    return MakeColumn(Width, true);
}

TColumnList CellsOf(const std::vector<TColumnState>& Columns) {
    TColumnList Cells(Columns.begin(), Columns.end());
    LayOutCells(Cells);
    return Cells;
}

TPreparedFormatter::TPreparedFormatter(const std::vector<TColumnState>& Columns,
                                       std::size_t Capacity, TLineOutput& Output)
    : Cells(CellsOf(Columns)) {
    // The formatter is handed a pointer into Cells, so the table is laid out first and has to stay
    // in place while the formatter is used.
    Ready = PrepareFormatter(Formatter, Cells.data(), Columns.size(), Capacity, Output);
}

std::vector<std::size_t> BufferCapacities(std::size_t LongestLine) {
    std::vector<std::size_t> Capacities;
    // A longest line of 19 bytes gives every capacity from 1 to 41.
    for (std::size_t Capacity = 1; Capacity <= 2 * LongestLine + 3; ++Capacity) {
        Capacities.push_back(Capacity);
    }
    Capacities.push_back(std::size_t{1} << 20);
    return Capacities;
}

// Only a TIoFailure becomes a code; any other exception passes on to the caller.
TextResult CatchFailureCode(const std::function<void()>& Feed) {
    try {
        Feed();
    } catch (const TIoFailure& Failure) {
        return Failure.Code;
    }
    return TextResult::Ok;
}
} // namespace kolvanta::testing_support
