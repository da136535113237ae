// The quoted kinds of the scan loop (table/LineScanner.h) for the sinks of
// the passes, compiled once in a unit of their own (QuotedScans.cpp)
// rather than in every unit that runs a pass, where they would take from
// the inlining of the framing kinds beside them.
#pragma once
#include "output/ColumnMeasure.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"

#include <cstdint>

namespace kolvanta {
extern template TScanResult
ScanQuotedLines<TBaselineStep, TColumnMeasure>(TLineScanner&, std::uint64_t, std::uint64_t,
                                               std::uint64_t, TColumnMeasure&, TScanResult);
extern template TScanResult
ScanQuotedLines<TBaselineStep, TLineFormatter>(TLineScanner&, std::uint64_t, std::uint64_t,
                                               std::uint64_t, TLineFormatter&, TScanResult);
#if KOLVANTA_AVX2_STEP
extern template TScanResult
ScanQuotedLinesAvx2<TAvx2Step, TColumnMeasure>(TLineScanner&, std::uint64_t, std::uint64_t,
                                               std::uint64_t, TColumnMeasure&, TScanResult);
extern template TScanResult
ScanQuotedLinesAvx2<TAvx2Step, TLineFormatter>(TLineScanner&, std::uint64_t, std::uint64_t,
                                               std::uint64_t, TLineFormatter&, TScanResult);
#endif
#if KOLVANTA_AVX512_STEP
extern template TScanResult
ScanQuotedLinesAvx512<TAvx512Step, TColumnMeasure>(TLineScanner&, std::uint64_t, std::uint64_t,
                                                   std::uint64_t, TColumnMeasure&, TScanResult);
extern template TScanResult
ScanQuotedLinesAvx512<TAvx512Step, TLineFormatter>(TLineScanner&, std::uint64_t, std::uint64_t,
                                                   std::uint64_t, TLineFormatter&, TScanResult);
#endif
} // namespace kolvanta
