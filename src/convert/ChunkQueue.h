// The chunks of a pass: a range of the input cut into pieces of a fixed
// size, which the threads take in turn from one shared counter, so that a
// fast thread takes more of them and none waits for another. A chunk owns
// the lines that start in it, wherever they end. A thread that cannot
// finish a chunk for want of memory gives it back; the calling thread takes
// such chunks once the others have stopped.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kolvanta {
// Bytes [Start, Limit) of the input: where the table's lines lie.
struct TInputRange {
    std::uint64_t Start = 0;
    std::uint64_t Limit = 0;
};

struct TChunkQueue {
    TInputRange Range;
    std::size_t ChunkSize = 1;
    std::size_t Count = 0;
    std::atomic<std::size_t> Next{0};
    // Chunks given back, with room for one from each thread, taken before
    // any thread starts, so that giving one back never allocates. Not on
    // the way of a chunk that is finished, so a lock will do.
    std::mutex ReturnLock;
    std::vector<std::size_t> Returned;
};

// Cuts Range into chunks of ChunkSize bytes (at least 1), none taken yet.
inline void StartChunks(TChunkQueue& Queue, TInputRange Range, std::size_t ChunkSize) {
    Queue.Range = Range;
    Queue.ChunkSize = std::max<std::size_t>(ChunkSize, 1);
    Queue.Count = Range.Start >= Range.Limit
                      ? 0
                      : static_cast<std::size_t>((Range.Limit - Range.Start + Queue.ChunkSize - 1) /
                                                 Queue.ChunkSize);
    Queue.Next.store(0);
}

// Room for a chunk given back by each of Threads threads, none given back
// yet; on the calling thread, before the others start.
inline void MakeRoomForReturns(TChunkQueue& Queue, std::size_t Threads) {
    Queue.Returned.clear();
    Queue.Returned.reserve(Threads);
}

// Gives Chunk back, to be taken again whole; at most once on each thread
// between MakeRoomForReturns and the end of the threads.
inline void GiveBackChunk(TChunkQueue& Queue, std::size_t Chunk) {
    const std::lock_guard<std::mutex> Hold(Queue.ReturnLock);
    Queue.Returned.push_back(Chunk);
}

// A chunk given back, if there is one.
inline bool TakeReturnedChunk(TChunkQueue& Queue, std::size_t& Chunk) {
    const std::lock_guard<std::mutex> Hold(Queue.ReturnLock);
    if (Queue.Returned.empty()) {
        return false;
    }
    Chunk = Queue.Returned.back();
    Queue.Returned.pop_back();
    return true;
}

// Whether a chunk is left to take: given back, or never taken.
inline bool HasChunksLeft(TChunkQueue& Queue) {
    const std::lock_guard<std::mutex> Hold(Queue.ReturnLock);
    return !Queue.Returned.empty() || Queue.Next.load() < Queue.Count;
}

// The next chunk not taken yet; false when none is left.
inline bool TakeChunk(TChunkQueue& Queue, std::size_t& Chunk) {
    Chunk = Queue.Next.fetch_add(1);
    return Chunk < Queue.Count;
}

inline std::uint64_t ChunkStart(const TChunkQueue& Queue, std::size_t Chunk) {
    return Queue.Range.Start + static_cast<std::uint64_t>(Chunk) * Queue.ChunkSize;
}

inline std::uint64_t ChunkEnd(const TChunkQueue& Queue, std::size_t Chunk) {
    return std::min(ChunkStart(Queue, Chunk) + Queue.ChunkSize, Queue.Range.Limit);
}

// The threads worth starting for the chunks: at most one a chunk, at least
// the calling one.
inline std::size_t ThreadsFor(const TChunkQueue& Queue, std::size_t Workers) {
    return std::max<std::size_t>(1, std::min(Workers, Queue.Count));
}
} // namespace kolvanta
