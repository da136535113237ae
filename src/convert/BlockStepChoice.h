// Which block step the scans run: the portable one that every processor of
// the build's target runs, or one for the processor's wider vectors where
// it has them. All give the same bytes; a run may ask for the portable one
// (KOLVANTA_CPU=baseline) or the AVX2 one (KOLVANTA_CPU=avx2), so that the
// steps can be compared on one machine.
#pragma once

namespace kolvanta {
enum class TBlockStep {
    // The best this processor runs.
    Chosen,
    Baseline,
    Avx2,
    Avx512,
};

// True when the build has the AVX2 step and this processor runs it (AVX2,
// BMI1 and BMI2).
bool ProcessorRunsAvx2();

// True when the build has the AVX-512 step and this processor runs it
// (AVX-512F and AVX-512BW besides the AVX2 set).
bool ProcessorRunsAvx512();

// The step to run for Wanted: Chosen becomes the best the processor runs
// (AVX-512, AVX2, the baseline); a step the processor cannot run becomes
// the next one down that it can.
TBlockStep UsableBlockStep(TBlockStep Wanted);
} // namespace kolvanta
