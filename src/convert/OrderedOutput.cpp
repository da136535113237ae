#include "convert/OrderedOutput.h"

#include <chrono>
#include <thread>

namespace kolvanta {
namespace {
// How often a thread looks for its turn, giving way in between, before it
// sleeps: the chunk before is most often nearly written, and waking a
// sleeping thread takes longer than that.
constexpr int TurnLooks = 2000;
constexpr std::chrono::milliseconds ProgressRedrawInterval{ProgressRedrawMilliseconds};
} // namespace

bool WaitForTurn(TOrderedOutput& Output, std::uint64_t Chunk, const TPassProgress* Draw) {
    for (int Look = 0; Look < TurnLooks && Output.Turn.load() != Chunk; ++Look) {
        std::this_thread::yield();
    }
    if (Output.Turn.load() != Chunk) {
        const auto Ready = [&] {
            const std::uint64_t Turn = Output.Turn.load();
            return Turn == Chunk || Turn == NoTurn;
        };
        std::unique_lock<std::mutex> Hold(Output.TurnLock);
        if (Draw == nullptr) {
            Output.TurnChanged.wait(Hold, Ready);
        }
        // A slow output keeps the drawing thread waiting for most of the
        // pass, while the others write; the line moves on meanwhile.
        while (Draw != nullptr &&
               !Output.TurnChanged.wait_for(Hold, ProgressRedrawInterval, Ready)) {
            Hold.unlock();
            DrawProgress(*Draw);
            Hold.lock();
        }
    }
    return Output.Turn.load() == Chunk;
}

void PassTurn(TOrderedOutput& Output, std::uint64_t Chunk) {
    {
        const std::lock_guard<std::mutex> Hold(Output.TurnLock);
        if (Output.Turn.load() == Chunk) {
            Output.Turn.store(Chunk + 1);
        }
    }
    Output.TurnChanged.notify_all();
}

void AbandonTurns(TOrderedOutput& Output) {
    {
        const std::lock_guard<std::mutex> Hold(Output.TurnLock);
        Output.Turn.store(NoTurn);
    }
    Output.TurnChanged.notify_all();
}
} // namespace kolvanta
