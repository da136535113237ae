/*
 * Measures the columns and counts the records of the input. Threads draw chunk numbers from a
 * shared counter and scan those chunks, keeping the column widths in their own worker and the
 * record counts in a shared list. MeasureInput repeats the pass on a shorter range when a Ctrl-Z
 * turns up; MergeMeasures then joins the workers' results and has to come last, since it empties
 * them.
 */
#include "run/MeasuringPass.h"

namespace kolvanta {
namespace {
void LowerCtrlZ(TShared& Shared, std::uint64_t Position) {
    std::uint64_t Known = Shared.CtrlZAt.load();
    // A failed exchange reloads Known, so the loop ends once another thread has stored a lower
    // position: with 900 known and 500 offered, a 300 stored meanwhile stays.
    while (Position < Known && !Shared.CtrlZAt.compare_exchange_weak(Known, Position)) {
    }
}

void MeasureChunks(TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    const TConversionSettings& Settings = *Shared.Settings;
    PrepareScanner(Worker.Scanner, *Shared.Source, Shared.Limit, Settings.Separator,
                   Settings.WindowSize);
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
                      Chunk == 0, NoPosition, Worker.Measure);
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

bool MeasureInput(TShared& Shared, std::vector<TWorker>& Workers) {
    for (;;) {
        StartPass(Shared);
        Shared.ChunkRecords.assign(Shared.ChunkCount, 0);
        Shared.CtrlZAt.store(NoPosition);
        Shared.BytesDone.store(0);
        // After a Ctrl-Z the measures may include values from behind it, and a largest count
        // cannot be taken back, so each pass starts from nothing.
        for (TWorker& Worker : Workers) {
            Worker.Measure = TColumnMeasure{};
        }
        RunWorkers(Workers, ThreadsFor(Shared, Workers.size()), MeasureChunks);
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
    // ColumnCount comes from the records' value counts and may exceed a worker's list; columns
    // that no worker measured keep TColumnState{0}.
    std::vector<TColumnState> Columns(ColumnCount, TColumnState{0});
    for (TWorker& Worker : Workers) {
        for (std::size_t Column = 0; Column < Worker.Measure.Columns.size(); ++Column) {
            Columns[Column] = MergeColumns(Columns[Column], Worker.Measure.Columns[Column]);
        }
        Worker.Measure = TColumnMeasure{};
    }
    return Columns;
}
} // namespace kolvanta
