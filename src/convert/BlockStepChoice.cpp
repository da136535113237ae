/*
 * Steps a wish down to a block step that both the build and the processor have, the checks being
 * plain false where the build leaves a step out.
 */
#include "convert/BlockStepChoice.h"

#include "bytes/ByteScan.h"

namespace kolvanta {
bool ProcessorRunsAvx2() {
#if KOLVANTA_AVX2_STEP
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

bool ProcessorRunsAvx512() {
#if KOLVANTA_AVX512_STEP
    return ProcessorRunsAvx2() && __builtin_cpu_supports("avx512f") &&
           __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

TBlockStep UsableBlockStep(TBlockStep Wanted) {
    if (Wanted == TBlockStep::Chosen) {
        Wanted = TBlockStep::Avx512;
    }
    // The order matters: Chosen without AVX-512 goes from Avx512 to Avx2 here, and the next test
    // can still lower it to Baseline.
    if (Wanted == TBlockStep::Avx512 && !ProcessorRunsAvx512()) {
        Wanted = TBlockStep::Avx2;
    }
    if (Wanted == TBlockStep::Avx2 && !ProcessorRunsAvx2()) {
        return TBlockStep::Baseline;
    }
    return Wanted;
}
} // namespace kolvanta
