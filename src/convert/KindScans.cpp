#include "convert/KindScans.h"

namespace kolvanta {
#define KOLVANTA_KIND_SCAN(Step, Target, Screen)                                                   \
    Target TScanResult ScanKindLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,  \
                                     bool AtLineStart, TKindColumnMeasure<Screen>& Sink,           \
                                     Step Chosen) {                                                \
        return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Chosen);                \
    }
KOLVANTA_KIND_SCAN(TBaselineStep, , false)
KOLVANTA_KIND_SCAN(TBaselineStep, , true)
#if KOLVANTA_AVX2_STEP
KOLVANTA_KIND_SCAN(TAvx2Step, KOLVANTA_AVX2_FUNCTION, false)
KOLVANTA_KIND_SCAN(TAvx2Step, KOLVANTA_AVX2_FUNCTION, true)
#endif
#if KOLVANTA_AVX512_STEP
KOLVANTA_KIND_SCAN(TAvx512Step, KOLVANTA_AVX512_FUNCTION, false)
KOLVANTA_KIND_SCAN(TAvx512Step, KOLVANTA_AVX512_FUNCTION, true)
#endif
#undef KOLVANTA_KIND_SCAN
} // namespace kolvanta
