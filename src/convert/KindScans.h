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
#include <type_traits>

namespace kolvanta {
// The kinds' tests of a rule (Decimals: decimal numbers read) for the
// block step TStep: the portable step's processor shifts by CL only. The
// scans by display widths take every value through the sink's own members,
// not in the plain pieces' loop, and one form of the tests serves both
// rules there.
template <typename TStep> constexpr TKindTests KindTestsFor(bool Screen, bool Decimals) {
    return {Screen || Decimals,
            std::is_same_v<TStep, TBaselineStep> ? TLengthCut::Table : TLengthCut::Shift};
}

#define KOLVANTA_KIND_SCAN(Prefix, TStep, Screen, Decimals)                                        \
    Prefix template struct TCompiledFor<                                                           \
        TStep, &ScanLinesToEnd<                                                                    \
                   TStep, TKindColumnMeasure<Screen, KindTestsFor<TStep>(Screen, Decimals)>>>;
#define KOLVANTA_KIND_SCANS(TStep)                                                                 \
    KOLVANTA_KIND_SCAN(extern, TStep, false, false)                                                \
    KOLVANTA_KIND_SCAN(extern, TStep, false, true)                                                 \
    KOLVANTA_KIND_SCAN(extern, TStep, true, true)
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_KIND_SCANS)
#undef KOLVANTA_KIND_SCANS

// The scan of [From, To) into a kinds' measure with the block step TStep.
template <typename TStep, bool Screen, TKindTests Tests>
inline TScanResult ScanKindLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                                 bool AtLineStart, TKindColumnMeasure<Screen, Tests>& Sink, TStep) {
    return TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<Screen, Tests>>>::Call(
        Scanner, From, To, AtLineStart, Sink);
}
} // namespace kolvanta
