/*
 * Runs one body on several threads and lets them act on their chunks in order. RunWorkers readies
 * the workers, starts the helpers, runs the body on the calling thread too, then joins and
 * releases the helpers. In a body, WaitForTurn holds a thread until Turn reaches its chunk, and
 * PassTurn moves Turn on. A failure sets Failed and takes Turn to NoTurn, so that waiting threads
 * leave by TStopped, which RunGuarded swallows.
 */
#include "convert/ConversionThreads.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

namespace kolvanta {
void RecordFailure(TShared& Shared, TextResult Code, bool OutOfMemory) {
    bool Expected = false;
    // Only the first failure gets past the exchange and keeps its code. Both fields are written
    // after Failed is set, so they are settled only once the threads have joined.
    if (Shared.Failed.compare_exchange_strong(Expected, true)) {
        Shared.FailureCode = Code;
        Shared.OutOfMemory = OutOfMemory;
    }
    {
        // The lock keeps this store from falling between a waiter's test and its sleep, where the
        // notice would be missed.
        const std::lock_guard<std::mutex> Hold(Shared.TurnLock);
        Shared.Turn.store(NoTurn);
    }
    Shared.TurnChanged.notify_all();
}

std::uint64_t ChunkStart(const TShared& Shared, std::size_t Chunk) {
    return Shared.Start + static_cast<std::uint64_t>(Chunk) * Shared.Settings->ChunkSize;
}

std::uint64_t ChunkEnd(const TShared& Shared, std::size_t Chunk) {
    return std::min(ChunkStart(Shared, Chunk) + Shared.Settings->ChunkSize, Shared.Limit);
}

void StartPass(TShared& Shared) {
    // Rounds up, so that a short last piece is a chunk too: 25 bytes in chunks of 10 give (25 + 9)
    // / 10 = 3. The comparison comes first because the unsigned difference would wrap.
    Shared.ChunkCount = Shared.Start >= Shared.Limit
                            ? 0
                            : static_cast<std::size_t>(
                                  (Shared.Limit - Shared.Start + Shared.Settings->ChunkSize - 1) /
                                  Shared.Settings->ChunkSize);
    Shared.NextChunk.store(0);
}

std::size_t ThreadsFor(const TShared& Shared, std::size_t Workers) {
    return std::max<std::size_t>(1, std::min(Workers, Shared.ChunkCount));
}

void ShowDone(const TWorker& Worker) {
    const TShared& Shared = *Worker.Shared;
    if (Worker.Draws) {
        ShowProgress(Shared.Phase, Shared.BytesDone.load(std::memory_order_relaxed),
                     Shared.ProgressTotal);
    }
}

// How often a thread looks for its turn, giving way in between, before it
// sleeps: the chunk before is most often nearly written, and waking a
// sleeping thread takes longer than that.
constexpr int TurnLooks = 2000;
constexpr std::chrono::milliseconds ProgressRedrawInterval{ProgressRedrawMilliseconds};

void WaitForTurn(const TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    const std::uint64_t Chunk = Worker.Chunk;
    for (int Look = 0; Look < TurnLooks && Shared.Turn.load() != Chunk; ++Look) {
        std::this_thread::yield();
    }
    if (Shared.Turn.load() != Chunk) {
        const auto Ready = [&] { return Shared.Turn.load() == Chunk || Shared.Failed.load(); };
        std::unique_lock<std::mutex> Hold(Shared.TurnLock);
        if (!Worker.Draws) {
            Shared.TurnChanged.wait(Hold, Ready);
        }
        // A slow output keeps the drawing thread waiting for most of the
        // pass, while the others write; the line moves on meanwhile.
        while (Worker.Draws && !Shared.TurnChanged.wait_for(Hold, ProgressRedrawInterval, Ready)) {
            // Drawing goes on without the lock, so that it does not hold up a thread passing the
            // turn.
            Hold.unlock();
            ShowDone(Worker);
            Hold.lock();
        }
    }
    // Tested even when the turn has come, as another thread may have failed meanwhile.
    if (Shared.Failed.load()) {
        throw TStopped{};
    }
}

void PassTurn(TShared& Shared, std::uint64_t Chunk) {
    {
        const std::lock_guard<std::mutex> Hold(Shared.TurnLock);
        // After a failure Turn is NoTurn, and this test keeps a late finisher from setting it
        // going again.
        if (Shared.Turn.load() == Chunk) {
            Shared.Turn.store(Chunk + 1);
        }
    }
    Shared.TurnChanged.notify_all();
}

// Memory that runs out ends the run from the new-handler, where it runs out,
// so a body fails only by a failed read or write, or stops for another's.
void RunGuarded(TWorker& Worker, void (*Body)(TWorker&)) {
    try {
        Body(Worker);
    } catch (const TIoFailure& Failure) {
        RecordFailure(*Worker.Shared, Failure.Code, false);
    } catch (const TStopped&) {
    }
}

bool PrepareWindow(TWorker& Worker) {
    const TShared& Shared = *Worker.Shared;
    return PrepareScanner(Worker.Scanner, *Shared.Source, Shared.Limit, Shared.Settings->Separator,
                          Shared.Settings->WindowSize);
}

void ReleaseWorker(TWorker& Worker) {
    Worker.Scanner.Buffer.reset();
    Worker.Scanner.Capacity = 0;
    Worker.Scanner.Unquoted.reset();
    Worker.Scanner.Ahead.reset();
    // Swapping gives up the string's memory, which clear() would usually keep.
    std::string().swap(Worker.Scanner.Held);
    Worker.Formatter.Buffer.reset();
    Worker.Formatter.Capacity = 0;
}

void RunWorkers(std::vector<TWorker>& Workers, std::size_t Count, TAcquire Acquire,
                void (*Body)(TWorker&)) {
    // Without the calling thread's worker the pass fails; a helper that cannot be readied or
    // started only means fewer threads.
    if (!Acquire(Workers[0])) {
        RecordFailure(*Workers[0].Shared, TextResult::Ok, true);
        return;
    }
    std::vector<std::thread> Threads;
    Threads.reserve(Count);
    for (std::size_t Index = 1; Index < Count; ++Index) {
        TWorker& Worker = Workers[Index];
        if (!Acquire(Worker)) {
            ReleaseWorker(Worker);
            break;
        }
        try {
            Threads.emplace_back(RunGuarded, std::ref(Worker), Body);
        } catch (const std::system_error&) {
            ReleaseWorker(Worker);
            break;
        }
    }
    RunGuarded(Workers[0], Body);
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    // Covers helpers never started and those already released above; Workers[0] keeps its buffers.
    for (std::size_t Index = 1; Index < Count; ++Index) {
        ReleaseWorker(Workers[Index]);
    }
}
} // namespace kolvanta
