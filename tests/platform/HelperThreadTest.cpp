// Helper threads of the platform layer: each runs its body with its own
// context on a thread of its own, and joining one waits for its body to
// end.
#include "platform/Platform.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace kolvanta::platform {
namespace {
struct TSlot {
    std::thread::id Ran;
    std::atomic<bool> Done{false};
};

void FillSlot(void* Context) {
    TSlot& Slot = *static_cast<TSlot*>(Context);
    // Long enough that a join that does not wait finds the slot unfilled.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Slot.Ran = std::this_thread::get_id();
    Slot.Done.store(true);
}

TEST(HelperThread, RunsEachBodyOnItsOwnThreadAndJoinWaitsForIt) {
    constexpr std::size_t Count = 8;
    std::vector<TSlot> Slots(Count);
    std::vector<THelperThread> Threads(Count);
    for (std::size_t Index = 0; Index < Count; ++Index) {
        ASSERT_TRUE(StartHelperThread(Threads[Index], FillSlot, &Slots[Index]));
    }
    for (std::size_t Index = 0; Index < Count; ++Index) {
        JoinHelperThread(Threads[Index]);
        EXPECT_TRUE(Slots[Index].Done.load()) << "thread " << Index;
        EXPECT_NE(Slots[Index].Ran, std::this_thread::get_id()) << "thread " << Index;
        for (std::size_t Other = 0; Other < Index; ++Other) {
            EXPECT_NE(Slots[Index].Ran, Slots[Other].Ran) << Index << " and " << Other;
        }
    }
    // A thread joined is joined once: a second join does nothing.
    JoinHelperThread(Threads[0]);
}
} // namespace
} // namespace kolvanta::platform
