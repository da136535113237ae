#include "convert/KindScans.h"

namespace kolvanta {
#define KOLVANTA_KIND_SCANS(TStep)                                                                 \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<false, false>>>; \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<false, true>>>;  \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<true, false>>>;  \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TKindColumnMeasure<true, true>>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_KIND_SCANS)
#undef KOLVANTA_KIND_SCANS
} // namespace kolvanta
