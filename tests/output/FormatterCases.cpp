/*
 * Builds the columns, cells and buffer sizes for the formatter cases, and gathers and measures
 * their lines. Columns are copied and laid out as cells, short places are worked out from those
 * cells, and both prepare the formatter. Its output arrives in parts, joined for comparison.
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

void TCollectedLines::TakeLines(const char* Lines, std::size_t Size) {
    HandOns.emplace_back(Lines, Size);
}

std::string TCollectedLines::Bytes() const {
    std::string All;
    for (const std::string& Part : HandOns) {
        All += Part;
    }
    return All;
}

// Cells is declared before Places, so it is already laid out when Places is computed from it.
TPreparedFormatter::TPreparedFormatter(const std::vector<TColumnState>& Columns,
                                       std::size_t Capacity, TLineOutput& Output)
    : Cells(CellsOf(Columns)), Places(LinePlaces(Cells.data(), Columns.size(), Capacity)) {
    Ready = PrepareFormatter(Formatter, Cells.data(), Places.empty() ? nullptr : Places.data(),
                             Columns.size(), Capacity, Output);
}

std::vector<std::size_t> BufferCapacities(std::size_t LongestLine) {
    std::vector<std::size_t> Capacities;
    // A longest line of 13 bytes gives capacities 1 to 29, then 1 MiB.
    for (std::size_t Capacity = 1; Capacity <= 2 * LongestLine + 3; ++Capacity) {
        Capacities.push_back(Capacity);
    }
    Capacities.push_back(std::size_t{1} << 20);
    return Capacities;
}

// Exceptions of other types pass through to the caller.
TextResult CatchFailureCode(const std::function<void()>& Feed) {
    try {
        Feed();
    } catch (const TIoFailure& Failure) {
        return Failure.Code;
    }
    return TextResult::Ok;
}

std::size_t LongestLine(const std::string& Lines) {
    std::size_t Longest = 0;
    for (std::size_t From = 0; From < Lines.size();) {
        const std::size_t Break = Lines.find('\n', From);
        // The break counts, so "ab\r\n" measures 4. Without the npos case, End would wrap to 0 and
        // the loop never finish.
        const std::size_t End = Break == std::string::npos ? Lines.size() : Break + 1;
        Longest = std::max(Longest, End - From);
        From = End;
    }
    return Longest;
}
} // namespace kolvanta::testing_support
