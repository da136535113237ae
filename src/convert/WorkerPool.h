// The threads of a conversion and what each works with. The calling thread
// works too, so one thread always works, whatever limits refuse to the
// others.
//
// A pass (WorkerPass below) takes what a worker needs, is told how many
// helpers run it, runs on one thread with a block step and records the
// first failure of any thread. Every worker takes its memory before its first chunk: the calling
// thread first, then one worker after another before its thread starts. The first that is refused,
// or whose thread cannot be started, leaves its share and that of every worker after it to those
// already running. So a pass fails for memory only when the calling thread cannot have its own, and
// a larger address space never converts on fewer threads.
#pragma once
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "convert/BlockStepChoice.h"
#include "convert/FailureLatch.h"
#include "output/ColumnMeasure.h"
#include "output/LineFormatter.h"
#include "platform/Platform.h"
#include "table/LineScanner.h"

#include <concepts>
#include <cstddef>
#include <vector>

namespace kolvanta {
// Thrown in a thread that stops because another one failed.
struct TStopped {};

// Each worker starts on a cache line of its own (and so ends before the
// next one's), since every thread writes its own scanner and formatter
// state all the time: two workers sharing a line made the threads wait on
// each other's writes.
inline constexpr std::size_t CacheLineSize = 64;
struct alignas(CacheLineSize) TWorker {
    // The calling thread's worker, the only one that draws the progress line.
    bool Draws = false;
    TLineScanner Scanner;
    TColumnMeasure Measure;
    TLineFormatter Formatter;
};

// What the pool runs on its threads:
//   Acquire(Worker)         takes what a worker needs for the pass through
//       allocations that may be refused (bytes/MemoryBlock.h) and says
//       whether it got it
//   HelpersStarted(Count)   how many threads besides the calling one run
//       the pass, told before the calling thread starts on it
//   Run<TStep>(Worker)      the pass's work on one thread with the block
//       step TStep, compiled for it
//   Fail(Failure)           records the first failure of any thread
template <typename TPass>
concept WorkerPass = requires(TPass& Pass, TWorker& Worker, std::size_t Count,
                              TPassFailure Failure) {
    { Pass.Acquire(Worker) } -> std::same_as<bool>;
    Pass.HelpersStarted(Count);
    Pass.template Run<TBaselineStep>(Worker);
    Pass.Fail(Failure);
};

// Gives back what a worker took for a pass, its column measures aside, so
// that what the next step allocates does not depend on how many threads
// the pass before had.
void ReleaseWorker(TWorker& Worker);

// The pass's run with TStep, always inlined into the function compiled for
// the step (TCompiledFor): inlined into the guard below instead, the
// portable step's scan loop shares a function with the exception handling,
// and lost about a tenth more instructions in the writing pass to it.
template <WorkerPass TPass, BlockStep TStep>
[[gnu::always_inline]] inline void RunPassWith(TPass& Pass, TWorker& Worker) {
    Pass.template Run<TStep>(Worker);
}

// Runs the pass on the worker with Step, each pass instantiated once for
// each step, and records what makes it fail.
template <WorkerPass TPass> void RunGuarded(TPass& Pass, TWorker& Worker, TBlockStep Step) {
    try {
#if KOLVANTA_AVX512_STEP
        if (Step == TBlockStep::Avx512) {
            TCompiledFor<TAvx512Step, &RunPassWith<TPass, TAvx512Step>>::Call(Pass, Worker);
            return;
        }
#endif
#if KOLVANTA_AVX2_STEP
        if (Step == TBlockStep::Avx2) {
            TCompiledFor<TAvx2Step, &RunPassWith<TPass, TAvx2Step>>::Call(Pass, Worker);
            return;
        }
#endif
        TCompiledFor<TBaselineStep, &RunPassWith<TPass, TBaselineStep>>::Call(Pass, Worker);
    } catch (const TIoFailure& Failure) {
        Pass.Fail(TPassFailure{Failure.Code, false});
    } catch (const TStopped&) {
    }
}

// What a helper thread runs: the pass on its worker with the step.
template <WorkerPass TPass> struct THelperRun {
    TPass* Pass = nullptr;
    TWorker* Worker = nullptr;
    TBlockStep Step = TBlockStep::Baseline;
};
template <WorkerPass TPass> void RunHelper(void* Context) {
    const THelperRun<TPass>& Run = *static_cast<const THelperRun<TPass>*>(Context);
    RunGuarded(*Run.Pass, *Run.Worker, Run.Step);
}

// The helper threads of a pass, every one joined, and its stack given
// back, before the pass returns, however it returns.
struct THelperThreads {
    std::vector<platform::THelperThread> Threads;
    std::size_t Started = 0;

    explicit THelperThreads(std::size_t Count) : Threads(Count) {}
    THelperThreads(const THelperThreads&) = delete;
    THelperThreads& operator=(const THelperThreads&) = delete;
    ~THelperThreads() { JoinAll(); }
    void JoinAll() {
        for (std::size_t Index = 0; Index < Started; ++Index) {
            platform::JoinHelperThread(Threads[Index]);
        }
        Started = 0;
    }
};

// Runs the pass on the first Count workers: the calling thread on the
// first, a thread of its own each of the others that gets its memory and
// can be started, until the first that cannot. The calling thread's memory
// refused fails the pass as out of memory.
template <WorkerPass TPass>
void RunWorkers(std::vector<TWorker>& Workers, std::size_t Count, TPass& Pass, TBlockStep Step) {
    if (!Pass.Acquire(Workers[0])) {
        Pass.Fail(TPassFailure{TextResult::Ok, true});
        return;
    }
    std::vector<THelperRun<TPass>> Runs(Count);
    THelperThreads Helpers(Count);
    for (std::size_t Index = 1; Index < Count; ++Index) {
        TWorker& Worker = Workers[Index];
        Runs[Index] = THelperRun<TPass>{&Pass, &Worker, Step};
        if (!Pass.Acquire(Worker) || !platform::StartHelperThread(Helpers.Threads[Helpers.Started],
                                                                  RunHelper<TPass>, &Runs[Index])) {
            ReleaseWorker(Worker);
            break;
        }
        ++Helpers.Started;
    }
    Pass.HelpersStarted(Helpers.Started);
    RunGuarded(Pass, Workers[0], Step);
    Helpers.JoinAll();
    for (std::size_t Index = 1; Index < Count; ++Index) {
        ReleaseWorker(Workers[Index]);
    }
}
} // namespace kolvanta
