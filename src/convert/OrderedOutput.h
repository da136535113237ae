// The output of the writing pass: every chunk's lines reach the sink whole
// and in input order. The turn is the chunk whose lines may be written now;
// a thread whose chunk is formatted waits for its turn, writes, and hands
// the turn on. A failure anywhere abandons the turns, which wakes every
// waiting thread so that it stops.
#pragma once
#include "convert/OutputSink.h"
#include "convert/PassProgress.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace kolvanta {
// The turn of no chunk: the turns were abandoned.
inline constexpr std::uint64_t NoTurn = ~std::uint64_t{0};

// Where the threads waiting for chunks that fall on it sleep: chunk C on
// slot C % TurnSlotCount. As every thread formats one chunk at a time and
// takes its chunks in order, the chunks waited for lie within as many
// chunks of the turn as there are threads: up to TurnSlotCount threads,
// no two of them share a slot, and a change of turn wakes only the thread
// it concerns. More threads share slots, and each one woken looks again.
struct alignas(64) TTurnSlot {
    // The threads asleep here; the thread that changes the turn takes the
    // lock only when some are.
    std::atomic<std::uint32_t> Sleepers{0};
    std::mutex Lock;
    std::condition_variable Woken;
};
inline constexpr std::size_t TurnSlotCount = 32;

struct TOrderedOutput {
    TOrderedOutput(const TOutputSink& Target, std::uint64_t Total)
        : Sink(Target), Space(PlanSinkSpace(Total)) {}

    TOutputSink Sink;
    // Written only by the thread whose turn it is.
    TSinkSpace Space;
    // Changes once a chunk, without a lock. The thread whose chunk comes
    // next gives way until its turn comes; every thread further back
    // sleeps on its chunk's slot until its chunk comes next.
    std::atomic<std::uint64_t> Turn{0};
    std::array<TTurnSlot, TurnSlotCount> Slots;
};

// Waits until Chunk's lines may reach the sink; false when the turns were
// abandoned meanwhile. With Draw given (the calling thread), the progress
// line keeps moving while it waits.
bool WaitForTurn(TOrderedOutput& Output, std::uint64_t Chunk, const TPassProgress* Draw);

// Hands the turn on from Chunk to the next one, unless it was abandoned.
void PassTurn(TOrderedOutput& Output, std::uint64_t Chunk);

// Takes every turn away and wakes every thread that waits for one.
void AbandonTurns(TOrderedOutput& Output);
} // namespace kolvanta
