#include "convert/WritingPass.h"

namespace kolvanta {
namespace {
void WriteOutput(const TOutputTarget& Output, const char* Bytes, std::size_t Size) {
    if (Output.Memory != nullptr) {
        Output.Memory->append(Bytes, Size);
    } else if (platform::WriteBlock(Output.Handle, Bytes, Size) != TextResult::Ok) {
        throw TIoFailure{TextResult::DiskFull};
    }
}

// A full buffer in the middle of a chunk waits for the chunk's turn too.
void FlushInTurn(void* Context, const char* Bytes, std::size_t Size) {
    auto& Worker = *static_cast<TWorker*>(Context);
    WaitForTurn(Worker);
    WriteOutput(*Worker.Shared->Output, Bytes, Size);
    Worker.Shared->BytesDone.fetch_add(Size, std::memory_order_relaxed);
}

// The writing pass of one thread: chunks taken in turn until none is left.
struct TWriteChunks {
    template <typename TStep> static void Run(TWorker& Worker);
};

template <typename TStep> void TWriteChunks::Run(TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    while (!Shared.Failed.load(std::memory_order_relaxed)) {
        const std::size_t Chunk = Shared.NextChunk.fetch_add(1);
        if (Chunk >= Shared.ChunkCount) {
            return;
        }
        Worker.Chunk = Chunk;
        const TScanResult Result =
            ScanLines(Worker.Scanner, ChunkStart(Shared, Chunk), ChunkEnd(Shared, Chunk),
                      Chunk == 0, NoPosition, Worker.Formatter, TStep{});
        // The measuring pass ended the input at its first Ctrl-Z; one
        // before it, or another count of records, is another input.
        if (Result.CtrlZAt != NoPosition || Result.Records != Shared.ChunkRecords[Chunk]) {
            throw TIoFailure{TextResult::InvalidInput};
        }
        WaitForTurn(Worker);
        FlushFormatter(Worker.Formatter);
        PassTurn(Shared, Chunk);
        ShowDone(Worker);
    }
}

} // namespace

bool AcquireForWriting(TWorker& Worker) {
    const TShared& Shared = *Worker.Shared;
    return PrepareWindow(Worker) &&
           PrepareFormatter(Worker.Formatter, Shared.Cells, Shared.ColumnCount,
                            Shared.Settings->OutputBufferSize, FlushInTurn, &Worker);
}

bool WriteAlignedTable(TShared& Shared, std::vector<TWorker>& Workers) {
    Shared.BytesDone.store(0);
    StartPass(Shared);
    Shared.Turn.store(0);
    RunWorkers(Workers, ThreadsFor(Shared, Workers.size()), AcquireForWriting,
               RunWithBlockStep<TWriteChunks>);
    return !Shared.Failed.load();
}
} // namespace kolvanta
