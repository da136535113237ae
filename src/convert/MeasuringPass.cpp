#include "convert/MeasuringPass.h"

#include "bytes/MemoryBlock.h"
#include "convert/KindScans.h"
#include "convert/PassProgress.h"
#include "convert/ScreenScans.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace kolvanta {
// The integer test of the measures reads past a value, into the bytes that
// follow every value of the scans.
static_assert(ValuePadding >= IntegerPadding);

bool AcquireForMeasuring(TWorker& Worker, const TPassInput& Input, std::uint64_t Limit) {
    if (!PrepareScanner(Worker.Scanner, Input.Source, Limit, Input.Settings.Separator,
                        Input.Settings.WindowSize, QuotingOf(Input), Input.Settings.Comment)) {
        return false;
    }
    if (Worker.Measure.Columns.capacity() < ReservedColumns) {
        try {
            Worker.Measure.Columns.reserve(ReservedColumns);
        } catch (const TMemoryRefused&) {
            return false;
        }
    }
    return true;
}

namespace {
// Takes nothing: the line left out under -N is counted, not measured.
struct TNoSink {
    void TakeValue(std::size_t, std::string_view) {}
    void TakeLongValue(std::size_t, TLongValueText&) {}
    void EndRecord(std::size_t) {}
};
static_assert(ScanSink<TNoSink>);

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
                            Input.Settings.Separator, Input.Settings.WindowSize, QuotingOf(Input),
                            Input.Settings.Comment)) {
            Fail(TPassFailure{TextResult::Ok, true});
            return;
        }
        TNoSink Ignored;
        const TScanResult Result =
            ScanLines(Worker.Scanner, 0, Input.Source.Size, true, 1, Ignored, TStep{});
        Line.Records = Result.Records;
        Line.End = Result.End;
        Line.CtrlZAt = Result.CtrlZAt;
        Line.OpenQuoteAt = Result.OpenQuoteAt;
    }
};
static_assert(WorkerPass<THeaderScan>);

// The measuring pass's threads: chunks taken in turn until none is left.
//
// A thread whose measures cannot grow (TMemoryRefused) gives its chunk back
// and stops; a helper gives back its window too. Once the helpers have
// stopped, the calling thread, Finishing, takes the chunks given back and
// any left itself, and only a refusal then fails the pass. A chunk measured
// in part and then again whole counts as measured once: widths are maxima
// and the numeric flag an or, which the part's values cannot raise above
// the whole chunk's; its record count and its Ctrl-Z are taken only from a
// scan that ends, the count written over, the Ctrl-Z a minimum; and its
// progress is added once, when it is done.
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
    bool Finishing = false;

    bool Acquire(TWorker& Worker) { return AcquireForMeasuring(Worker, Input, Queue.Range.Limit); }
    void HelpersStarted(std::size_t Count) {
        if (Emptying != nullptr) {
            ReachEmptying(*Emptying, TEmptyingMoment::HelpersStarted, Count);
        }
    }
    void Fail(TPassFailure Failure) { LatchFailure(Latch, Failure); }
    template <typename TStep> void Run(TWorker& Worker);
};
static_assert(WorkerPass<TMeasuringPass>);

void LowerCtrlZ(std::atomic<std::uint64_t>& CtrlZAt, std::uint64_t Position) {
    std::uint64_t Known = CtrlZAt.load();
    while (Position < Known && !CtrlZAt.compare_exchange_weak(Known, Position)) {
    }
}

// The lines of a chunk scanned into the worker's measures, widths counted
// as Widths says.
// Always inlined, as the scan is, into the function compiled for TStep.
template <typename TStep, TWidthRule Widths>
[[gnu::always_inline]] inline TScanResult MeasureLines(TWorker& Worker, TChunkScanStart From,
                                                       std::uint64_t End) {
    if constexpr (Widths == TWidthRule::Display) {
        TScreenColumnMeasure Screen{Worker.Measure};
        return ScanScreenLines(Worker.Scanner, From.From, End, From.AtLineStart, Screen, TStep{});
    } else {
        return ScanLines(Worker.Scanner, From.From, End, From.AtLineStart, NoPosition,
                         Worker.Measure, TStep{});
    }
}

// MeasureLines for the kinds' measures (KOLVANTA_NUMBERS=every or decimal,
// as Decimals says): the lines that start before Input.FirstRecordEnd, the
// input's first record and blank or comment lines in front of it, widen
// their columns only; the rest are scanned on from where they end.
template <typename TStep, TWidthRule Widths, bool Decimals>
[[gnu::noinline]] TScanResult MeasureKindLines(TWorker& Worker, const TPassInput& Input,
                                               TChunkScanStart From, std::uint64_t End) {
    constexpr bool Screen = Widths == TWidthRule::Display;
    TKindColumnMeasure<Screen, KindTestsFor<TStep>(Screen, Decimals)> Sink{
        Worker.Measure, DecimalMarksFor(Input.Settings.Numbers, Input.Settings.Separator)};
    const std::uint64_t FirstEnd = Input.FirstRecordEnd;
    if (From.From >= FirstEnd) {
        return ScanKindLines(Worker.Scanner, From.From, End, From.AtLineStart, Sink, TStep{});
    }
    Sink.FirstRecord = true;
    const TScanResult First = ScanKindLines(Worker.Scanner, From.From, std::min(End, FirstEnd),
                                            From.AtLineStart, Sink, TStep{});
    Sink.FirstRecord = false;
    if (First.End >= End || First.CtrlZAt != NoPosition) {
        return First;
    }
    TScanResult Rest = ScanKindLines(Worker.Scanner, First.End, End, true, Sink, TStep{});
    Rest.Records += First.Records;
    if (Rest.OpenQuoteAt == NoPosition) {
        Rest.OpenQuoteAt = First.OpenQuoteAt;
    }
    return Rest;
}

// One chunk measured into the worker's measures.
template <typename TStep, TWidthRule Widths>
[[gnu::always_inline]] inline void ScanChunk(TMeasuringPass& Pass, TWorker& Worker,
                                             std::size_t Chunk) {
    const std::uint64_t Start = ChunkStart(Pass.Queue, Chunk);
    const std::uint64_t End = ChunkEnd(Pass.Queue, Chunk);
    // Past a Ctrl-Z found already nothing counts; the pass runs again up
    // to it.
    if (Start >= Pass.CtrlZAt.load(std::memory_order_relaxed)) {
        return;
    }
    const TChunkScanStart From = ChunkScanStart(Pass.Input, Pass.Queue, Chunk);
    const TNumberRule Numbers = Pass.Input.Settings.Numbers;
    const TScanResult Result =
        Numbers == TNumberRule::Any ? MeasureLines<TStep, Widths>(Worker, From, End)
        : Numbers == TNumberRule::Every
            ? MeasureKindLines<TStep, Widths, false>(Worker, Pass.Input, From, End)
            : MeasureKindLines<TStep, Widths, true>(Worker, Pass.Input, From, End);
    Pass.ChunkRecords[Chunk] = Result.Records;
    if (Result.CtrlZAt != NoPosition) {
        LowerCtrlZ(Pass.CtrlZAt, Result.CtrlZAt);
    }
    AddProgress(Pass.Progress, End - Start);
    if (Worker.Draws) {
        DrawProgress(Pass.Progress);
    }
}

// ScanChunk in a function of its own compiled for the step, so that the
// scan loop shares none with the handling of a refusal. Each width rule has
// its own, so that the bytes' scan loop is the same whatever the other rule
// needs.
template <typename TStep, TWidthRule Widths>
void MeasureChunkAs(TMeasuringPass& Pass, TWorker& Worker, std::size_t Chunk) {
    TCompiledFor<TStep, &ScanChunk<TStep, Widths>>::Call(Pass, Worker, Chunk);
}
template <typename TStep>
void MeasureChunk(TMeasuringPass& Pass, TWorker& Worker, std::size_t Chunk) {
    if (Pass.Input.Settings.Widths == TWidthRule::Display) {
        MeasureChunkAs<TStep, TWidthRule::Display>(Pass, Worker, Chunk);
    } else {
        MeasureChunkAs<TStep, TWidthRule::Bytes>(Pass, Worker, Chunk);
    }
}

// The calling thread's last round: the chunks given back, then any that
// no thread took; a refusal now is the pass's.
template <typename TStep> void FinishChunks(TMeasuringPass& Pass, TWorker& Worker) {
    std::size_t Chunk = 0;
    while (!HasFailed(Pass.Latch) &&
           (TakeReturnedChunk(Pass.Queue, Chunk) || TakeChunk(Pass.Queue, Chunk))) {
        try {
            MeasureChunk<TStep>(Pass, Worker, Chunk);
        } catch (const TMemoryRefused&) {
            Pass.Fail(TPassFailure{TextResult::Ok, true});
            return;
        }
    }
}

template <typename TStep> void TMeasuringPass::Run(TWorker& Worker) {
    if (Finishing) {
        FinishChunks<TStep>(*this, Worker);
        return;
    }
    if (!Worker.Draws && Emptying != nullptr) {
        ReachEmptying(*Emptying, TEmptyingMoment::HelperStarts);
    }
    std::size_t Chunk = 0;
    while (!HasFailed(Latch) && TakeChunk(Queue, Chunk)) {
        try {
            MeasureChunk<TStep>(*this, Worker, Chunk);
        } catch (const TMemoryRefused&) {
            GiveBackChunk(Queue, Chunk);
            // The calling thread keeps its window for the chunks it takes
            // back; a helper's is of use to the others now.
            if (!Worker.Draws) {
                ReleaseScanner(Worker.Scanner);
            }
            return;
        }
    }
}

// Merges every worker's measures into the first worker's, in the list of
// the worker with the most columns, which so never grows by it; the other
// lists are given back.
void GatherMeasures(std::vector<TWorker>& Workers) {
    std::size_t Widest = 0;
    std::size_t ColumnCount = 0;
    for (std::size_t Index = 0; Index < Workers.size(); ++Index) {
        const TColumnMeasure& Measure = Workers[Index].Measure;
        if (Measure.Columns.size() > Workers[Widest].Measure.Columns.size()) {
            Widest = Index;
        }
        ColumnCount = std::max(ColumnCount, Measure.ColumnCount);
    }
    TColumnList& Columns = Workers[0].Measure.Columns;
    std::swap(Columns, Workers[Widest].Measure.Columns);
    for (std::size_t Index = 1; Index < Workers.size(); ++Index) {
        const TColumnList& Other = Workers[Index].Measure.Columns;
        for (std::size_t Column = 0; Column < Other.size(); ++Column) {
            Columns[Column] = MergeColumns(Columns[Column], Other[Column]);
        }
        Workers[Index].Measure = TColumnMeasure{};
    }
    Workers[0].Measure.ColumnCount = ColumnCount;
}

// The columns of all workers' measures in one list; the workers keep none.
// TMemoryRefused when the list cannot have its room.
TColumnList MergeMeasures(std::vector<TWorker>& Workers) {
    GatherMeasures(Workers);
    const std::size_t ColumnCount = Workers[0].Measure.ColumnCount;
    // Every worker's list has room for ReservedColumns: a narrower table is
    // merged without allocating.
    TColumnList Columns = std::move(Workers[0].Measure.Columns);
    // With room for the one entry more of the line's cell table
    // (LayOutCells), which must not move a list of millions of columns.
    Columns.reserve(ColumnCount + 1);
    Columns.resize(ColumnCount, TColumnState{0});
    Workers[0].Measure = TColumnMeasure{};
    return Columns;
}

// One round of the pass over the queue's chunks on the workers, and the
// calling thread's own round over what they left.
void MeasureRound(std::vector<TWorker>& Workers, TMeasuringPass& Pass) {
    Pass.Finishing = false;
    MakeRoomForReturns(Pass.Queue, Workers.size());
    RunWorkers(Workers, ThreadsFor(Pass.Queue, Workers.size()), Pass, Pass.Input.Step);
    if (!Pass.Latch.Failed.load() && HasChunksLeft(Pass.Queue)) {
        // The helpers' windows are given back; their measures go into one
        // list, so that the calling thread's grows only past the widest.
        GatherMeasures(Workers);
        Pass.Finishing = true;
        RunGuarded(Pass, Workers[0], Pass.Input.Step);
    }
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
        MeasureRound(Workers, Pass);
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
    try {
        Measured.Columns = MergeMeasures(Workers);
    } catch (const TMemoryRefused&) {
        Measured.Failure = TPassFailure{TextResult::Ok, true};
    }
    return Measured;
}
} // namespace kolvanta
