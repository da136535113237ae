// The measuring pass's scans under KOLVANTA_NUMBERS=every or decimal, with
// the kinds' measures as their sinks, compiled here apart from the passes'
// other scans, as the display widths' are (convert/ScreenScans.h), so that
// they change nothing of what the compiler makes of those. Each step has
// its own, the AVX2 and AVX-512 ones compiled for theirs.
#pragma once
#include "bytes/ByteScan.h"
#include "output/KindColumnMeasure.h"
#include "table/LineScanner.h"

#include <cstdint>

namespace kolvanta {
// ScanLines over [From, To) into the sink, every record up to the end.
#define KOLVANTA_KIND_SCANS(Step)                                                                  \
    TScanResult ScanKindLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,         \
                              bool AtLineStart, TKindColumnMeasure<false>& Sink, Step);            \
    TScanResult ScanKindLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,         \
                              bool AtLineStart, TKindColumnMeasure<true>& Sink, Step);
KOLVANTA_KIND_SCANS(TBaselineStep)
#if KOLVANTA_AVX2_STEP
KOLVANTA_KIND_SCANS(TAvx2Step)
#endif
#if KOLVANTA_AVX512_STEP
KOLVANTA_KIND_SCANS(TAvx512Step)
#endif
#undef KOLVANTA_KIND_SCANS
} // namespace kolvanta
