// Which block step the scans run: the portable one that every processor of
// the build's target runs, or one for the processor's wider vectors where
// it has them. Both give the same bytes; a run may ask for the portable one
// (KOLVANTA_CPU=baseline), so that the two can be compared on any machine.
#pragma once

namespace kolvanta {
enum class TBlockStep {
    // The best this processor runs.
    Chosen,
    Baseline,
    Avx2,
};

// True when the build has the AVX2 step and this processor runs it (AVX2,
// BMI1 and BMI2).
bool ProcessorRunsAvx2();

// The step to run for Wanted: Chosen becomes the best the processor runs;
// a step the processor cannot run becomes the baseline.
TBlockStep UsableBlockStep(TBlockStep Wanted);
} // namespace kolvanta
