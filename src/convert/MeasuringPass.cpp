#include "convert/MeasuringPass.h"

#include "bytes/MemoryBlock.h"

#include <utility>

namespace kolvanta {
// The integer test of the measures reads past a value, into the bytes that
// follow every value of the scans.
static_assert(ValuePadding >= IntegerPadding);

namespace {
void LowerCtrlZ(TShared& Shared, std::uint64_t Position) {
    std::uint64_t Known = Shared.CtrlZAt.load();
    while (Position < Known && !Shared.CtrlZAt.compare_exchange_weak(Known, Position)) {
    }
}

// The measuring pass of one thread: chunks taken in turn until none is left.
struct TMeasureChunks {
    template <typename TStep> static void Run(TWorker& Worker);
};

template <typename TStep> void TMeasureChunks::Run(TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    // The first thread here besides the calling one cuts the old output.
    if (!Worker.Draws && Shared.Output->Emptying != nullptr) {
        ClaimEmptying(*Shared.Output->Emptying);
    }
    while (!Shared.Failed.load(std::memory_order_relaxed)) {
        const std::size_t Chunk = Shared.NextChunk.fetch_add(1);
        if (Chunk >= Shared.ChunkCount) {
            return;
        }
        // Past a Ctrl-Z found already nothing counts; the pass runs again
        // up to it.
        if (ChunkStart(Shared, Chunk) >= Shared.CtrlZAt.load(std::memory_order_relaxed)) {
            continue;
        }
        const TScanResult Result =
            ScanLines(Worker.Scanner, ChunkStart(Shared, Chunk), ChunkEnd(Shared, Chunk),
                      Chunk == 0, NoPosition, Worker.Measure, TStep{});
        Shared.ChunkRecords[Chunk] = Result.Records;
        if (Result.CtrlZAt != NoPosition) {
            LowerCtrlZ(Shared, Result.CtrlZAt);
        }
        Shared.BytesDone.fetch_add(ChunkEnd(Shared, Chunk) - ChunkStart(Shared, Chunk),
                                   std::memory_order_relaxed);
        ShowDone(Worker);
    }
}

} // namespace

bool AcquireForMeasuring(TWorker& Worker) {
    if (!PrepareWindow(Worker)) {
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

bool AnalyseColumns(TShared& Shared, std::vector<TWorker>& Workers) {
    for (;;) {
        StartPass(Shared);
        Shared.ChunkRecords.assign(Shared.ChunkCount, 0);
        Shared.CtrlZAt.store(NoPosition);
        Shared.BytesDone.store(0);
        // A worker left out of this round must not bring measures of the
        // one before; each keeps the room it has.
        for (TWorker& Worker : Workers) {
            Worker.Measure.Columns.clear();
            Worker.Measure.ColumnCount = 0;
        }
        RunWorkers(Workers, ThreadsFor(Shared, Workers.size()), AcquireForMeasuring,
                   RunWithBlockStep<TMeasureChunks>);
        if (Shared.Failed.load()) {
            return false;
        }
        const std::uint64_t CtrlZAt = Shared.CtrlZAt.load();
        if (CtrlZAt >= Shared.Limit) {
            return true;
        }
        Shared.Limit = CtrlZAt;
    }
}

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
        TColumnMeasure& Measure = Workers[Index].Measure;
        for (std::size_t Column = 0; Column < Measure.Columns.size(); ++Column) {
            Columns[Column] = MergeColumns(Columns[Column], Measure.Columns[Column]);
        }
    }
    for (TWorker& Worker : Workers) {
        Worker.Measure = TColumnMeasure{};
    }
    return Columns;
}
} // namespace kolvanta
