/*
 * Emits the quoted scans' code for both sinks, once per block step.
 */
#include "convert/QuotedScans.h"

namespace kolvanta {
// Each line needs its extern twin in the header; without this definition, callers can fail to
// link.
#define KOLVANTA_QUOTED_SCANS(TStep)                                                               \
    template struct TCompiledFor<TStep, &detail::ScanQuotedKinds<TStep, TColumnMeasure>>;          \
    template struct TCompiledFor<TStep, &detail::ScanQuotedKinds<TStep, TLineFormatter>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_QUOTED_SCANS)
#undef KOLVANTA_QUOTED_SCANS
} // namespace kolvanta
