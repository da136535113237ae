// The output of the writing pass: every chunk's lines reach the sink whole
// and in input order. The turn is the chunk whose lines may be written now;
// a thread whose chunk is formatted waits for its turn, writes, and hands
// the turn on. A failure anywhere abandons the turns, which wakes every
// waiting thread so that it stops.
#pragma once
#include "convert/OutputSink.h"
#include "convert/PassProgress.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kolvanta {
// The turn of no chunk: the turns were abandoned.
inline constexpr std::uint64_t NoTurn = ~std::uint64_t{0};

struct TOrderedOutput {
    TOrderedOutput(const TOutputSink& Target, std::uint64_t Total)
        : Sink(Target), Space(PlanSinkSpace(Total)) {}

    TOutputSink Sink;
    // Written only by the thread whose turn it is.
    TSinkSpace Space;
    // Changes once a chunk; a thread whose turn it is sees so without a
    // lock. The thread whose chunk comes next gives way until its turn
    // comes; every thread further back sleeps on TurnChanged, which every
    // change of turn wakes.
    std::atomic<std::uint64_t> Turn{0};
    std::mutex TurnLock;
    std::condition_variable TurnChanged;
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
