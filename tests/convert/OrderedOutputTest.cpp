#include "convert/OrderedOutput.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kolvanta {
namespace {
constexpr std::uint64_t ChunkCount = 2000;

std::string ChunkLine(std::uint64_t Chunk) {
    return std::to_string(Chunk) + "\n";
}

// Threads that take chunks in order, as the chunk queue gives them, and
// write each chunk's line in its turn.
struct TTurnCase {
    const char* Name;
    unsigned Threads;
};

TEST(OrderedOutput, EveryChunkReachesTheSinkInOrderOnAnyThreadCount) {
    // Up to TurnSlotCount threads sleep on slots of their own; more share
    // them, and a wake-up on a shared slot must still reach its thread.
    const TTurnCase Cases[] = {
        {"one thread", 1},
        {"two threads", 2},
        {"eight threads", 8},
        {"a thread a slot", static_cast<unsigned>(TurnSlotCount)},
        {"threads sharing slots", static_cast<unsigned>(TurnSlotCount) + 9},
    };
    std::string Expected;
    for (std::uint64_t Chunk = 0; Chunk < ChunkCount; ++Chunk) {
        Expected += ChunkLine(Chunk);
    }
    for (const TTurnCase& Case : Cases) {
        std::string Bytes;
        TOrderedOutput Output(TMemorySink{Bytes}, Expected.size());
        std::atomic<std::uint64_t> Next{0};
        std::atomic<unsigned> Refused{0};
        {
            std::vector<std::jthread> Threads;
            for (unsigned Thread = 0; Thread < Case.Threads; ++Thread) {
                Threads.emplace_back([&] {
                    for (std::uint64_t Chunk = Next++; Chunk < ChunkCount; Chunk = Next++) {
                        if (!WaitForTurn(Output, Chunk, nullptr)) {
                            ++Refused;
                            return;
                        }
                        const std::string Line = ChunkLine(Chunk);
                        WriteToSink(Output.Sink, Output.Space, Line.data(), Line.size());
                        PassTurn(Output, Chunk);
                    }
                });
            }
        }
        EXPECT_EQ(Refused.load(), 0u) << Case.Name;
        EXPECT_EQ(Bytes, Expected) << Case.Name;
        EXPECT_EQ(Output.Turn.load(), ChunkCount) << Case.Name;
    }
}

TEST(OrderedOutput, AbandonedTurnsWakeEveryWaiterAndMoveNoMore) {
    // Chunk 0 is never written: every thread waits, the next one giving way
    // and the others asleep, some on a shared slot, until the turns are
    // abandoned.
    const std::uint64_t Waiters = TurnSlotCount + 5;
    std::string Bytes;
    TOrderedOutput Output(TMemorySink{Bytes}, 0);
    std::atomic<std::uint64_t> Refused{0};
    {
        std::vector<std::jthread> Threads;
        for (std::uint64_t Chunk = 1; Chunk <= Waiters; ++Chunk) {
            Threads.emplace_back([&, Chunk] {
                if (!WaitForTurn(Output, Chunk, nullptr)) {
                    ++Refused;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        AbandonTurns(Output);
    }
    EXPECT_EQ(Refused.load(), Waiters);
    // A thread that was writing when the turns were abandoned hands on
    // nothing.
    PassTurn(Output, 0);
    EXPECT_EQ(Output.Turn.load(), NoTurn);
    EXPECT_FALSE(WaitForTurn(Output, 0, nullptr));
}
} // namespace
} // namespace kolvanta
