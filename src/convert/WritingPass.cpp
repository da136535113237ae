#include "convert/WritingPass.h"

#include "convert/FailureLatch.h"
#include "convert/OrderedOutput.h"
#include "convert/PassProgress.h"

namespace kolvanta {
bool AcquireForWriting(TWorker& Worker, const TPassInput& Input, std::uint64_t Limit) {
    return PrepareScanner(Worker.Scanner, Input.Source, Limit, Input.Settings.Separator,
                          Input.Settings.WindowSize) &&
           ReserveFormatter(Worker.Formatter, Input.Settings.OutputBufferSize);
}

namespace {
struct TWritingPass {
    const TPassInput& Input;
    const TTableLayout& Layout;
    TOrderedOutput Output;
    TChunkQueue Queue;
    TFailureLatch Latch;
    TPassProgress Progress;

    bool Acquire(TWorker& Worker) { return AcquireForWriting(Worker, Input, Layout.Range.Limit); }
    void HelpersStarted(std::size_t) {}
    void Fail(TPassFailure Failure) {
        LatchFailure(Latch, Failure);
        AbandonTurns(Output);
    }
    template <typename TStep> void Run(TWorker& Worker);
};

// Waits until the chunk's lines may reach the output; TStopped when another
// thread has failed meanwhile. The calling thread keeps drawing the
// progress line while it waits.
void WaitInTurn(TWritingPass& Pass, std::uint64_t Chunk, bool Draws) {
    if (!WaitForTurn(Pass.Output, Chunk, Draws ? &Pass.Progress : nullptr) ||
        Pass.Latch.Failed.load()) {
        throw TStopped{};
    }
}

// What a worker's formatter hands on: the lines of the chunk it formats,
// which a full buffer in the middle of the chunk writes in the chunk's turn
// too.
struct TChunkLines final : TLineOutput {
    TChunkLines(TWritingPass& Owner, bool Drawing) : Pass(Owner), Draws(Drawing) {}

    void TakeLines(const char* Bytes, std::size_t Size) override {
        WaitInTurn(Pass, Chunk, Draws);
        WriteToSink(Pass.Output.Sink, Pass.Output.Space, Bytes, Size);
        AddProgress(Pass.Progress, Size);
    }

    TWritingPass& Pass;
    bool Draws = false;
    std::uint64_t Chunk = 0;
};

template <typename TStep> void TWritingPass::Run(TWorker& Worker) {
    TChunkLines Lines(*this, Worker.Draws);
    StartFormatter(Worker.Formatter, Layout.Cells, Layout.ColumnCount, Lines);
    std::size_t Chunk = 0;
    while (!HasFailed(Latch) && TakeChunk(Queue, Chunk)) {
        Lines.Chunk = Chunk;
        const TScanResult Result =
            ScanLines(Worker.Scanner, ChunkStart(Queue, Chunk), ChunkEnd(Queue, Chunk), Chunk == 0,
                      NoPosition, Worker.Formatter, TStep{});
        // The measuring pass ended the input at its first Ctrl-Z; one
        // before it, or another count of records, is another input.
        if (Result.CtrlZAt != NoPosition || Result.Records != Layout.ChunkRecords[Chunk]) {
            throw TIoFailure{TextResult::InvalidInput};
        }
        WaitInTurn(*this, Chunk, Worker.Draws);
        FlushFormatter(Worker.Formatter);
        PassTurn(Output, Chunk);
        if (Worker.Draws) {
            DrawProgress(Progress);
        }
    }
}
} // namespace

std::optional<TPassFailure> WriteAlignedTable(std::vector<TWorker>& Workers,
                                              const TPassInput& Input, const TTableLayout& Layout,
                                              const TOutputSink& Sink) {
    TWritingPass Pass{Input, Layout, TOrderedOutput(Sink, Layout.OutputSize), {}, {}, {}};
    StartPassProgress(Pass.Progress, TProgressPhase::Writing, Layout.OutputSize);
    StartChunks(Pass.Queue, Layout.Range, Input.Settings.ChunkSize);
    RunWorkers(Workers, ThreadsFor(Pass.Queue, Workers.size()), Pass, Input.Step);
    if (Pass.Latch.Failed.load()) {
        // A run that stops short keeps no disk beyond what it wrote.
        ReleaseSinkSpace(Sink, Pass.Output.Space);
        return Pass.Latch.Failure;
    }
    return std::nullopt;
}
} // namespace kolvanta
