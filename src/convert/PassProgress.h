// How far a pass has come, for the progress line: the bytes of its work
// done by all threads, of its total. Only the calling thread draws.
#pragma once
#include "console/ProgressLine.h"

#include <atomic>
#include <cstdint>

namespace kolvanta {
struct TPassProgress {
    TProgressPhase Phase = TProgressPhase::Reading;
    // The measuring pass counts input bytes, the writing pass output bytes.
    std::uint64_t Total = 0;
    std::atomic<std::uint64_t> Done{0};
};

inline void StartPassProgress(TPassProgress& Progress, TProgressPhase Phase, std::uint64_t Total) {
    Progress.Phase = Phase;
    Progress.Total = Total;
    Progress.Done.store(0);
}

inline void AddProgress(TPassProgress& Progress, std::uint64_t Bytes) {
    Progress.Done.fetch_add(Bytes, std::memory_order_relaxed);
}

inline void DrawProgress(const TPassProgress& Progress) {
    ShowProgress(Progress.Phase, Progress.Done.load(std::memory_order_relaxed), Progress.Total);
}
} // namespace kolvanta
