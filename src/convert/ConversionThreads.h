// The threads of a conversion pass: what they share, the chunks they take
// in turn from a shared counter, the turn in which their output reaches the
// file, and how the first failure of any of them stops the others. The
// calling thread works too, so one thread always works, whatever limits
// refuse to the others.
//
// Every worker takes the memory it needs for a pass before its first chunk,
// through allocations that may be refused (TMemoryBlock). The calling
// thread takes its own first, for both passes at once, and then one worker
// after another before its thread starts; the first that is refused, or
// whose thread cannot be started, leaves its share and that of every worker
// after it to those already running. So a conversion fails for memory only
// when the calling thread cannot have its own, and a larger address space
// never converts on fewer threads.
#pragma once
#include "bytes/ByteSource.h"
#include "console/ProgressLine.h"
#include "convert/TableConversion.h"
#include "output/ColumnMeasure.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kolvanta {
// The turn of no chunk: set when a thread fails, so that every thread
// waiting for its turn wakes up and stops.
inline constexpr std::uint64_t NoTurn = ~std::uint64_t{0};

// Thrown in a thread that stops because another one failed.
struct TStopped {};

// What the threads of one conversion share. Each chunk's record count is
// written by the one thread that scans the chunk and read after the pass.
struct TShared {
    const TByteSource* Source = nullptr;
    const TConversionSettings* Settings = nullptr;
    const TOutputTarget* Output = nullptr;
    // The block step every scan of the conversion runs.
    TBlockStep Step = TBlockStep::Baseline;
    std::uint64_t Start = 0;
    std::uint64_t Limit = 0;
    std::size_t ChunkCount = 0;
    std::vector<std::uint64_t> ChunkRecords;
    std::atomic<std::size_t> NextChunk{0};
    std::atomic<std::uint64_t> CtrlZAt{NoPosition};
    // The writing pass: the cell table of the measured columns, and the
    // chunk whose output may reach the file now. The turn changes once a
    // chunk, under the lock; a thread whose turn it is sees so without
    // taking it.
    const TCellStart* Cells = nullptr;
    std::size_t ColumnCount = 0;
    std::atomic<std::uint64_t> Turn{0};
    std::mutex TurnLock;
    std::condition_variable TurnChanged;
    // What the progress line shows: bytes read or written by all threads.
    TProgressPhase Phase = TProgressPhase::Reading;
    std::uint64_t ProgressTotal = 0;
    std::atomic<std::uint64_t> BytesDone{0};
    // The first failure of any thread.
    std::atomic<bool> Failed{false};
    TextResult FailureCode = TextResult::Ok;
    bool OutOfMemory = false;
};

// What one thread works with. Each worker starts on a cache line of its own
// (and so ends before the next one's), since every thread writes its own
// scanner and formatter state all the time: two workers sharing a line
// made the threads wait on each other's writes.
inline constexpr std::size_t CacheLineSize = 64;
struct alignas(CacheLineSize) TWorker {
    TShared* Shared = nullptr;
    // The calling thread's worker, the only one that draws the progress line.
    bool Draws = false;
    TLineScanner Scanner;
    TColumnMeasure Measure;
    TLineFormatter Formatter;
    std::size_t Chunk = 0;
};

// Records the first failure of any thread and wakes every thread that
// waits for its turn.
void RecordFailure(TShared& Shared, TextResult Code, bool OutOfMemory);

std::uint64_t ChunkStart(const TShared& Shared, std::size_t Chunk);
std::uint64_t ChunkEnd(const TShared& Shared, std::size_t Chunk);

// Cuts [Shared.Start, Shared.Limit) into chunks and starts the counter over.
void StartPass(TShared& Shared);

// The threads worth starting for the chunks of a pass.
std::size_t ThreadsFor(const TShared& Shared, std::size_t Workers);

// Waits until the output of the worker's chunk may reach the file; TStopped
// when another thread has failed meanwhile. The worker that draws the
// progress line keeps drawing it while it waits.
void WaitForTurn(const TWorker& Worker);

// Hands the turn on to the next chunk, unless a failure took it away.
void PassTurn(TShared& Shared, std::uint64_t Chunk);

// The progress line, from the calling thread between its chunks.
void ShowDone(const TWorker& Worker);

#if KOLVANTA_AVX2_STEP
// TBody's run with TStep, which is TAvx2Step, in a function compiled for
// AVX2, so that what the compiler inlines into it is compiled so too; the
// step is a parameter so that the instantiation's name says which it runs.
template <typename TBody, typename TStep>
KOLVANTA_AVX2_FUNCTION void RunCompiledForAvx2(TWorker& Worker) {
    TBody::template Run<TStep>(Worker);
}
#endif

// Runs TBody::Run, a template over the block step, with the step the
// conversion chose: each pass and scan of the conversion is one such body,
// instantiated once for each step.
template <typename TBody> void RunWithBlockStep(TWorker& Worker) {
#if KOLVANTA_AVX2_STEP
    if (Worker.Shared->Step == TBlockStep::Avx2) {
        RunCompiledForAvx2<TBody, TAvx2Step>(Worker);
        return;
    }
#endif
    TBody::template Run<TBaselineStep>(Worker);
}

// Runs Body on the worker and records what makes it fail.
void RunGuarded(TWorker& Worker, void (*Body)(TWorker&));

// What a worker needs for a pass; false when some of it is refused.
using TAcquire = bool (*)(TWorker&);

// Readies the worker's scanner for the pass; false when its window is
// refused.
[[nodiscard]] bool PrepareWindow(TWorker& Worker);

// Gives back what a worker took for a pass, its column measures aside, so
// that what the next step allocates does not depend on how many threads
// the pass before had.
void ReleaseWorker(TWorker& Worker);

// Runs Body on the first Count workers, each readied by Acquire first: the
// calling thread takes the first, a thread of its own each of the others
// that gets its memory and can be started, until the first that cannot.
// The calling thread's memory refused fails the pass as out of memory.
void RunWorkers(std::vector<TWorker>& Workers, std::size_t Count, TAcquire Acquire,
                void (*Body)(TWorker&));
} // namespace kolvanta
