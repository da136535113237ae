#include "convert/OrderedOutput.h"

#include <chrono>
#include <thread>

namespace kolvanta {
namespace {
constexpr std::chrono::milliseconds ProgressRedrawInterval{ProgressRedrawMilliseconds};

bool IsReady(std::uint64_t Turn, std::uint64_t Chunk) {
    return Turn == Chunk || Turn == NoTurn;
}

// Sleeps until the turn is no longer Seen, the calling thread with a time
// limit so that it can redraw the progress line meanwhile.
void SleepWhile(TOrderedOutput& Output, std::uint64_t Seen, const TPassProgress* Draw) {
    const auto Changed = [&] { return Output.Turn.load() != Seen; };
    std::unique_lock<std::mutex> Hold(Output.TurnLock);
    if (Draw == nullptr) {
        Output.TurnChanged.wait(Hold, Changed);
        return;
    }
    // A slow output keeps the drawing thread waiting for most of the pass,
    // while the others write; the line moves on meanwhile.
    while (!Output.TurnChanged.wait_for(Hold, ProgressRedrawInterval, Changed)) {
        Hold.unlock();
        DrawProgress(*Draw);
        Hold.lock();
    }
}

// Sets the turn and wakes every thread that sleeps for a change of it.
void ChangeTurn(TOrderedOutput& Output, std::uint64_t From, std::uint64_t To) {
    {
        const std::lock_guard<std::mutex> Hold(Output.TurnLock);
        if (From != NoTurn && Output.Turn.load() != From) {
            return;
        }
        Output.Turn.store(To);
    }
    Output.TurnChanged.notify_all();
}
} // namespace

// The thread whose chunk comes next stays awake, giving way, since its turn
// comes once one chunk is written and waking up would take longer; every
// thread further back sleeps until the turn moves, and so costs nothing
// while it waits.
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
        if (Turn + 1 == Chunk) {
            std::this_thread::yield();
        } else {
            SleepWhile(Output, Turn, Draw);
        }
    }
}

void PassTurn(TOrderedOutput& Output, std::uint64_t Chunk) {
    ChangeTurn(Output, Chunk, Chunk + 1);
}

void AbandonTurns(TOrderedOutput& Output) {
    ChangeTurn(Output, NoTurn, NoTurn);
}
} // namespace kolvanta
