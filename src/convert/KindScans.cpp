/*
 * Instantiates, for each block step, the kinds' scans that the header declares extern.
 */
#include "convert/KindScans.h"

namespace kolvanta {
// Keep in step with the header's extern list; Screen true with Decimals false would instantiate
// the same type twice, since KindTestsFor ORs them.
#define KOLVANTA_KIND_SCANS(TStep)                                                                 \
    KOLVANTA_KIND_SCAN(, TStep, false, false)                                                      \
    KOLVANTA_KIND_SCAN(, TStep, false, true)                                                       \
    KOLVANTA_KIND_SCAN(, TStep, true, true)
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_KIND_SCANS)
#undef KOLVANTA_KIND_SCANS
#undef KOLVANTA_KIND_SCAN
} // namespace kolvanta
