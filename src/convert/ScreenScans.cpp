/*
 * Emits the code of the screen-width scans that ScanScreenLines calls, once per block step and
 * sink.
 */
#include "convert/ScreenScans.h"

namespace kolvanta {
// These pairs must match the header's extern declarations, which stop other units from
// instantiating them implicitly.
#define KOLVANTA_SCREEN_SCANS(TStep)                                                               \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TScreenColumnMeasure>>;             \
    template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TScreenLineFormatter>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_SCREEN_SCANS)
#undef KOLVANTA_SCREEN_SCANS
} // namespace kolvanta
