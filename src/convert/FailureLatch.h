// The first failure of any thread of a pass, kept for the calling thread to
// report once every thread has stopped. The others see that a failure
// happened and stop at their next chunk.
#pragma once
#include "platform/Platform.h"

#include <atomic>

namespace kolvanta {
using platform::TextResult;

struct TPassFailure {
    // Ok, or the result code of a failed read or write, or Invalid input
    // for an input found changed.
    TextResult Code = TextResult::Ok;
    // The calling thread could not have its memory. Another thread that
    // cannot have its own leaves its chunks to the rest and fails nothing.
    bool OutOfMemory = false;
};

struct TFailureLatch {
    std::atomic<bool> Failed{false};
    // Written once, by the thread that set Failed; read after the pass.
    TPassFailure Failure;
};

// Keeps Failure unless one came first; true for the thread that set it.
inline bool LatchFailure(TFailureLatch& Latch, TPassFailure Failure) {
    bool Expected = false;
    if (!Latch.Failed.compare_exchange_strong(Expected, true)) {
        return false;
    }
    Latch.Failure = Failure;
    return true;
}

// Whether any thread has failed; cheap enough for every chunk.
inline bool HasFailed(const TFailureLatch& Latch) {
    return Latch.Failed.load(std::memory_order_relaxed);
}
} // namespace kolvanta
