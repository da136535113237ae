// The quoted kinds of the scan loop (table/LineScanner.h) for the sinks of
// the passes, compiled once for every block step in a unit of their own
// (QuotedScans.cpp) rather than in every unit that runs a pass, where they
// would take from the inlining of the framing kinds beside them.
#pragma once
#include "bytes/ByteScan.h"
#include "output/ColumnMeasure.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"

namespace kolvanta {
#define KOLVANTA_QUOTED_SCANS(TStep)                                                               \
    extern template struct TCompiledFor<TStep, &detail::ScanQuotedKinds<TStep, TColumnMeasure>>;   \
    extern template struct TCompiledFor<TStep, &detail::ScanQuotedKinds<TStep, TLineFormatter>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_QUOTED_SCANS)
#undef KOLVANTA_QUOTED_SCANS
} // namespace kolvanta
