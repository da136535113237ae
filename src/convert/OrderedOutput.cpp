#include "convert/OrderedOutput.h"

#include <chrono>
#include <thread>

namespace kolvanta {
namespace {
constexpr std::chrono::milliseconds ProgressRedrawInterval{ProgressRedrawMilliseconds};

bool IsReady(std::uint64_t Turn, std::uint64_t Chunk) {
    return Turn == Chunk || Turn == NoTurn;
}

// Whether the thread waiting for Chunk should be awake: its chunk is the
// turn or the next one, or the turns were abandoned.
bool IsAwake(std::uint64_t Turn, std::uint64_t Chunk) {
    return Turn == NoTurn || Turn + 1 >= Chunk;
}

TTurnSlot& SlotOf(TOrderedOutput& Output, std::uint64_t Chunk) {
    return Output.Slots[Chunk % TurnSlotCount];
}

// Sleeps on Chunk's slot until its chunk comes next, the calling thread
// with a time limit so that it can redraw the progress line meanwhile.
// Counted among the slot's sleepers before it looks at the turn, and the
// one who changes the turn looks at the sleepers after: one of the two
// sees the other.
void SleepUntilNext(TOrderedOutput& Output, std::uint64_t Chunk, const TPassProgress* Draw) {
    TTurnSlot& Slot = SlotOf(Output, Chunk);
    const auto Awake = [&] { return IsAwake(Output.Turn.load(), Chunk); };
    std::unique_lock<std::mutex> Hold(Slot.Lock);
    Slot.Sleepers.fetch_add(1);
    if (Draw == nullptr) {
        Slot.Woken.wait(Hold, Awake);
    } else {
        // A slow output keeps the drawing thread waiting for most of the
        // pass, while the others write; the line moves on meanwhile.
        while (!Slot.Woken.wait_for(Hold, ProgressRedrawInterval, Awake)) {
            Hold.unlock();
            DrawProgress(*Draw);
            Hold.lock();
        }
    }
    Slot.Sleepers.fetch_sub(1);
}

// Wakes the threads asleep on Chunk's slot, if any: the lock, taken and
// let go, makes sure that a sleeper that looked at the turn before it
// changed is waiting by now.
void WakeSlot(TOrderedOutput& Output, std::uint64_t Chunk) {
    TTurnSlot& Slot = SlotOf(Output, Chunk);
    if (Slot.Sleepers.load() == 0) {
        return;
    }
    { const std::lock_guard<std::mutex> Hold(Slot.Lock); }
    Slot.Woken.notify_all();
}
} // namespace

// The thread whose chunk comes next stays awake, giving way, since its turn
// comes once one chunk is written and waking up would take longer; every
// thread further back sleeps until its chunk comes next, and so costs
// nothing while it waits.
bool WaitForTurn(TOrderedOutput& Output, std::uint64_t Chunk, const TPassProgress* Draw) {
    for (;;) {
        const std::uint64_t Turn = Output.Turn.load();
        if (IsReady(Turn, Chunk)) {
            return Turn == Chunk;
        }
        // Every look moves the progress line on; it draws itself no more
        // often than it should.
        if (Draw != nullptr) {
            DrawProgress(*Draw);
        }
        if (IsAwake(Turn, Chunk)) {
            std::this_thread::yield();
        } else {
            SleepUntilNext(Output, Chunk, Draw);
        }
    }
}

// The turn moves on only from Chunk, never from an abandoned turn. Then the
// chunk after the new turn comes next: its thread wakes, to give way until
// its turn. (The new turn's own thread is awake already, woken when its
// chunk came next; its slot is woken too, which costs nothing when nobody
// sleeps there.)
void PassTurn(TOrderedOutput& Output, std::uint64_t Chunk) {
    std::uint64_t From = Chunk;
    if (!Output.Turn.compare_exchange_strong(From, Chunk + 1)) {
        return;
    }
    WakeSlot(Output, Chunk + 1);
    WakeSlot(Output, Chunk + 2);
}

void AbandonTurns(TOrderedOutput& Output) {
    Output.Turn.store(NoTurn);
    for (std::size_t Slot = 0; Slot < TurnSlotCount; ++Slot) {
        WakeSlot(Output, Slot);
    }
}
} // namespace kolvanta
