/*
 * Drives RunWorkers with a hand-made pass and checks which workers took chunks when some are
 * refused memory. RunWorkers talks to the pass through Acquire, HelpersStarted, Fail and Run, and
 * the pass writes down what it was told. The workers share one queue and one latch, and the tests
 * read the results once RunWorkers has returned.
 */
#include "convert/WorkerPool.h"

#include "convert/ChunkQueue.h"

#include <gtest/gtest.h>
#include <vector>

namespace kolvanta {
namespace {
constexpr std::size_t WorkerCount = 8;
constexpr std::size_t ChunkCount = 64;

// A pass that marks every chunk it takes with its worker's place, counted
// from 1, and grants a worker its memory as the case says.
struct TMarkingPass {
    const std::vector<TWorker>& Workers;
    bool (*Grant)(std::size_t Place);
    TChunkQueue Queue;
    TFailureLatch Latch;
    // 0 means that nobody took the chunk, so marks count from 1. Threads write here without a
    // lock, which holds only while the queue hands each chunk number to one worker.
    std::vector<std::size_t> Marks = std::vector<std::size_t>(ChunkCount, 0);
    // Starts at the largest value, so that a missing call to HelpersStarted cannot pass for a
    // count of 0.
    std::size_t Helpers = ~std::size_t{0};

    std::size_t PlaceOf(const TWorker& Worker) const {
        // The distance from the first element is the place, so Worker must be an element of
        // Workers, not a copy.
        return static_cast<std::size_t>(&Worker - Workers.data());
    }
    bool Acquire(TWorker& Worker) { return Grant(PlaceOf(Worker)); }
    void HelpersStarted(std::size_t Count) { Helpers = Count; }
    void Fail(TPassFailure Failure) { LatchFailure(Latch, Failure); }
    template <typename TStep> void Run(TWorker& Worker) {
        std::size_t Chunk = 0;
        while (TakeChunk(Queue, Chunk)) {
            Marks[Chunk] = PlaceOf(Worker) + 1;
        }
    }
};

bool GrantAll(std::size_t) {
    return true;
}
template <std::size_t Granted> bool GrantFirst(std::size_t Place) {
    return Place < Granted;
}
template <std::size_t Refused> bool RefuseOne(std::size_t Place) {
    return Place != Refused;
}

TEST(RunWorkers, WorkersAfterTheFirstRefusedTakeNoChunk) {
    struct TCase {
        const char* Name;
        bool (*Grant)(std::size_t);
        // Workers that may take chunks: those before the first refused.
        std::size_t Working;
    };
    const TCase Cases[] = {
        {"all granted", GrantAll, WorkerCount},
        {"three granted", GrantFirst<3>, 3},
        {"only the calling thread", GrantFirst<1>, 1},
        // Another worker's memory after a refusal would leave less for
        // what the working ones still need.
        {"the third refused", RefuseOne<2>, 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::vector<TWorker> Workers(WorkerCount);
        TMarkingPass Pass{Workers, Case.Grant, {}, {}};
        StartChunks(Pass.Queue, TInputRange{0, ChunkCount}, 1);
        RunWorkers(Workers, WorkerCount, Pass, TBlockStep::Baseline);
        EXPECT_FALSE(Pass.Latch.Failed.load());
        // The calling thread works too but is no helper: with place 2 refused, places 0 and 1 work
        // and the count is 1.
        EXPECT_EQ(Pass.Helpers, Case.Working - 1);
        for (std::size_t Chunk = 0; Chunk < ChunkCount; ++Chunk) {
            EXPECT_GE(Pass.Marks[Chunk], 1u) << "chunk " << Chunk;
            EXPECT_LE(Pass.Marks[Chunk], Case.Working) << "chunk " << Chunk;
        }
    }
}

TEST(RunWorkers, CallingThreadRefusedIsOutOfMemory) {
    std::vector<TWorker> Workers(WorkerCount);
    // Places 1 to 7 would be granted, yet none of them may take a chunk once the calling thread at
    // place 0 is refused.
    TMarkingPass Pass{Workers, RefuseOne<0>, {}, {}};
    StartChunks(Pass.Queue, TInputRange{0, ChunkCount}, 1);
    RunWorkers(Workers, WorkerCount, Pass, TBlockStep::Baseline);
    EXPECT_TRUE(Pass.Latch.Failed.load());
    EXPECT_TRUE(Pass.Latch.Failure.OutOfMemory);
    EXPECT_EQ(Pass.Queue.Next.load(), 0u) << "no worker took a chunk";
}
} // namespace
} // namespace kolvanta
