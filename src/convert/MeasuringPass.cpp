#include "convert/MeasuringPass.h"

#include "bytes/MemoryBlock.h"
#include "convert/PassProgress.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace kolvanta {
// The integer test of the measures reads past a value, into the bytes that
// follow every value of the scans.
static_assert(ValuePadding >= IntegerPadding);

bool AcquireForMeasuring(TWorker& Worker, const TPassInput& Input, std::uint64_t Limit) {
    if (!PrepareScanner(Worker.Scanner, Input.Source, Limit, Input.Settings.Separator,
                        Input.Settings.WindowSize)) {
        return false;
    }
    if (Worker.Measure.Columns.capacity() < ReservedColumns) {
        if (!CanAllocate(ReservedColumns * sizeof(TColumnState))) {
            return false;
        }
        Worker.Measure.Columns.reserve(ReservedColumns);
    }
    return true;
}

namespace {
// Takes nothing: the line left out under -N is counted, not measured.
struct TNoSink {
    void TakeValue(std::size_t, std::string_view) {}
    void EndRecord(std::size_t) {}
};

// The scan for the line left out under -N, on the calling thread, whose
// window was taken before: nothing to refuse.
struct THeaderScan {
    const TPassInput& Input;
    THeaderLine Line;

    bool Acquire(TWorker&) { return true; }
    void HelpersStarted(std::size_t) {}
    void Fail(TPassFailure Failure) {
        if (!Line.Failure) {
            Line.Failure = Failure;
        }
    }
    template <typename TStep> void Run(TWorker& Worker) {
        if (!PrepareScanner(Worker.Scanner, Input.Source, Input.Source.Size,
                            Input.Settings.Separator, Input.Settings.WindowSize)) {
            Fail(TPassFailure{TextResult::Ok, true});
            return;
        }
        TNoSink Ignored;
        const TScanResult Result =
            ScanLines(Worker.Scanner, 0, Input.Source.Size, true, 1, Ignored, TStep{});
        Line.Records = Result.Records;
        Line.End = Result.End;
        Line.CtrlZAt = Result.CtrlZAt;
    }
};

// The measuring pass's threads: chunks taken in turn until none is left.
struct TMeasuringPass {
    const TPassInput& Input;
    TOutputEmptying* Emptying = nullptr;
    TChunkQueue Queue;
    TFailureLatch Latch;
    TPassProgress Progress;
    // The first Ctrl-Z found so far; chunks past it count nothing.
    std::atomic<std::uint64_t> CtrlZAt{NoPosition};
    // Written for each chunk by the one thread that scans it.
    std::vector<std::uint64_t> ChunkRecords;

    bool Acquire(TWorker& Worker) { return AcquireForMeasuring(Worker, Input, Queue.Range.Limit); }
    // With no helper to empty the old output, the calling thread does so
    // before it measures, so that no stop in the pass can leave it whole.
    void HelpersStarted(std::size_t Count) {
        if (Count == 0 && Emptying != nullptr) {
            EmptyBesideMeasuring(*Emptying);
        }
    }
    void Fail(TPassFailure Failure) { LatchFailure(Latch, Failure); }
    template <typename TStep> void Run(TWorker& Worker);
};

void LowerCtrlZ(std::atomic<std::uint64_t>& CtrlZAt, std::uint64_t Position) {
    std::uint64_t Known = CtrlZAt.load();
    while (Position < Known && !CtrlZAt.compare_exchange_weak(Known, Position)) {
    }
}

template <typename TStep> void TMeasuringPass::Run(TWorker& Worker) {
    if (!Worker.Draws && Emptying != nullptr) {
        EmptyBesideMeasuring(*Emptying);
    }
    std::size_t Chunk = 0;
    while (!HasFailed(Latch) && TakeChunk(Queue, Chunk)) {
        const std::uint64_t Start = ChunkStart(Queue, Chunk);
        const std::uint64_t End = ChunkEnd(Queue, Chunk);
        // Past a Ctrl-Z found already nothing counts; the pass runs again
        // up to it.
        if (Start >= CtrlZAt.load(std::memory_order_relaxed)) {
            continue;
        }
        const TScanResult Result =
            ScanLines(Worker.Scanner, Start, End, Chunk == 0, NoPosition, Worker.Measure, TStep{});
        ChunkRecords[Chunk] = Result.Records;
        if (Result.CtrlZAt != NoPosition) {
            LowerCtrlZ(CtrlZAt, Result.CtrlZAt);
        }
        AddProgress(Progress, End - Start);
        if (Worker.Draws) {
            DrawProgress(Progress);
        }
    }
}

// The columns of all workers' measures in one list, in the first worker's
// room for them; the other workers' lists are given back.
std::vector<TColumnState> MergeMeasures(std::vector<TWorker>& Workers) {
    std::size_t ColumnCount = 0;
    for (const TWorker& Worker : Workers) {
        ColumnCount = std::max(ColumnCount, Worker.Measure.ColumnCount);
    }
    // The first worker's list has room for ReservedColumns: a narrower
    // table is merged without allocating.
    std::vector<TColumnState> Columns = std::move(Workers[0].Measure.Columns);
    // With room for the one entry more of the line's cell table
    // (LayOutCells), which must not move a list of millions of columns.
    Columns.reserve(ColumnCount + 1);
    Columns.resize(ColumnCount, TColumnState{0});
    for (std::size_t Index = 1; Index < Workers.size(); ++Index) {
        const TColumnMeasure& Measure = Workers[Index].Measure;
        for (std::size_t Column = 0; Column < Measure.Columns.size(); ++Column) {
            Columns[Column] = MergeColumns(Columns[Column], Measure.Columns[Column]);
        }
    }
    for (TWorker& Worker : Workers) {
        Worker.Measure = TColumnMeasure{};
    }
    return Columns;
}
} // namespace

THeaderLine SkipHeaderLine(TWorker& Worker, const TPassInput& Input) {
    THeaderScan Scan{Input, {}};
    RunGuarded(Scan, Worker, Input.Step);
    return Scan.Line;
}

TMeasured AnalyseColumns(std::vector<TWorker>& Workers, const TPassInput& Input, TInputRange Range,
                         TOutputEmptying* Emptying) {
    TMeasuringPass Pass{Input, Emptying, {}, {}, {}, {}, {}};
    TMeasured Measured;
    for (;;) {
        StartChunks(Pass.Queue, Range, Input.Settings.ChunkSize);
        Pass.ChunkRecords.assign(Pass.Queue.Count, 0);
        Pass.CtrlZAt.store(NoPosition);
        StartPassProgress(Pass.Progress, TProgressPhase::Reading, Input.Source.Size);
        // A worker left out of this round must not bring measures of the
        // one before; each keeps the room it has.
        for (TWorker& Worker : Workers) {
            Worker.Measure.Columns.clear();
            Worker.Measure.ColumnCount = 0;
        }
        RunWorkers(Workers, ThreadsFor(Pass.Queue, Workers.size()), Pass, Input.Step);
        if (Pass.Latch.Failed.load()) {
            Measured.Failure = Pass.Latch.Failure;
            return Measured;
        }
        const std::uint64_t CtrlZAt = Pass.CtrlZAt.load();
        if (CtrlZAt >= Range.Limit) {
            break;
        }
        Range.Limit = CtrlZAt;
    }
    Measured.Range = Range;
    for (const std::uint64_t Count : Pass.ChunkRecords) {
        Measured.Records += Count;
    }
    Measured.ChunkRecords = std::move(Pass.ChunkRecords);
    Measured.Columns = MergeMeasures(Workers);
    return Measured;
}
} // namespace kolvanta
