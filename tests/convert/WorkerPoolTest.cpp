#include "convert/ConversionThreads.h"

#include <gtest/gtest.h>
#include <vector>

namespace kolvanta {
namespace {
constexpr std::size_t WorkerCount = 8;
constexpr std::size_t ChunkCount = 64;

// The worker's place among the workers, kept in Chunk, which these bodies
// do not use otherwise.
std::size_t PlaceOf(const TWorker& Worker) {
    return Worker.Chunk;
}

bool GrantAll(TWorker&) {
    return true;
}
template <std::size_t Granted> bool GrantFirst(TWorker& Worker) {
    return PlaceOf(Worker) < Granted;
}
template <std::size_t Refused> bool RefuseOne(TWorker& Worker) {
    return PlaceOf(Worker) != Refused;
}

// Marks every chunk it takes with its worker's place, counted from 1.
void TakeChunks(TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    for (;;) {
        const std::size_t Chunk = Shared.NextChunk.fetch_add(1);
        if (Chunk >= Shared.ChunkCount) {
            return;
        }
        Shared.ChunkRecords[Chunk] = PlaceOf(Worker) + 1;
    }
}

// WorkerCount workers on Shared, which holds ChunkCount chunks of no
// record yet; each worker knows its place in Chunk.
std::vector<TWorker> PrepareWorkers(TShared& Shared) {
    Shared.ChunkCount = ChunkCount;
    Shared.ChunkRecords.assign(ChunkCount, 0);
    std::vector<TWorker> Workers(WorkerCount);
    for (std::size_t Place = 0; Place < WorkerCount; ++Place) {
        Workers[Place].Shared = &Shared;
        Workers[Place].Chunk = Place;
    }
    return Workers;
}

TEST(RunWorkers, WorkersAfterTheFirstRefusedTakeNoChunk) {
    struct TCase {
        const char* Name;
        TAcquire Acquire;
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
        TShared Shared;
        std::vector<TWorker> Workers = PrepareWorkers(Shared);
        RunWorkers(Workers, WorkerCount, Case.Acquire, TakeChunks);
        EXPECT_FALSE(Shared.Failed.load());
        for (std::size_t Chunk = 0; Chunk < ChunkCount; ++Chunk) {
            EXPECT_GE(Shared.ChunkRecords[Chunk], 1u) << "chunk " << Chunk;
            EXPECT_LE(Shared.ChunkRecords[Chunk], Case.Working) << "chunk " << Chunk;
        }
    }
}

TEST(RunWorkers, CallingThreadRefusedIsOutOfMemory) {
    TShared Shared;
    std::vector<TWorker> Workers = PrepareWorkers(Shared);
    RunWorkers(Workers, WorkerCount, RefuseOne<0>, TakeChunks);
    EXPECT_TRUE(Shared.Failed.load());
    EXPECT_TRUE(Shared.OutOfMemory);
    EXPECT_EQ(Shared.NextChunk.load(), 0u) << "no worker took a chunk";
}
} // namespace
} // namespace kolvanta
