// The measuring pass's scans under KOLVANTA_NUMBERS=every or decimal, with
// the kinds' measures as their sinks, compiled here for every block step,
// apart from the passes' other scans, as the display widths' are
// (convert/ScreenScans.h), so that they change nothing of what the
// compiler makes of those.
#pragma once
#include "bytes/ByteScan.h"
#include "output/KindColumnMeasure.h"
#include "table/LineScanner.h"

#include <cstdint>

namespace kolvanta {
#define KOLVANTA_KIND_SCANS(TStep)                                                                 \
    extern template struct TCompiledFor<TStep,                                                     \
                                        &ScanLinesToEnd<TStep, TKindColumnMeasure<false, false>>>; \
    extern template struct TCompiledFor<TStep,                                                     \
                                        &ScanLinesToEnd<TStep, TKindColumnMeasure<false, true>>>;  \
    extern template struct TCompiledFor<TStep,                                                     \
                                        &ScanLinesToEnd<TStep, TKindColumnMeasure<true, false>>>;  \
    extern template struct TCompiledFor<TStep,                                                     \
                                        &ScanLinesToEnd<TStep, TKindColumnMeasure<true, true>>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_KIND_SCANS)
#undef KOLVANTA_KIND_SCANS

// The scan of [From, To) into a kinds' measure with the block step TStep.
template <typename TStep, bool Screen, bool Decimals>
inline TScanResult ScanKindLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                                 bool AtLineStart, TKindColumnMeasure<Screen, Decimals>& Sink,
                                 TStep) {
    return TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<Screen, Decimals>>>::Call(
        Scanner, From, To, AtLineStart, Sink);
}
} // namespace kolvanta
