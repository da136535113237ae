#include "convert/WritingPass.h"

#include "convert/FailureLatch.h"
#include "convert/OrderedOutput.h"
#include "convert/PassProgress.h"
#include "convert/ScreenScans.h"
#include "convert/ThreadCount.h"

#include <type_traits>

namespace kolvanta {
bool AcquireForWriting(TWorker& Worker, const TPassInput& Input, std::uint64_t Limit) {
    return PrepareScanner(Worker.Scanner, Input.Source, Limit, Input.Settings.Separator,
                          Input.Settings.WindowSize, QuotingOf(Input), Input.Settings.Comment) &&
           ReserveFormatter(Worker.Formatter, Input.Settings.OutputBufferSize);
}

namespace {
struct TWritingPass {
    const TPassInput& Input;
    const TTableLayout& Layout;
    // The cells' short places that every thread's formatter shares, or null.
    const TShortPlace* Places;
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
    // Always inlined into the worker pool's function for TStep.
    template <typename TStep> [[gnu::always_inline]] inline void Run(TWorker& Worker);
};
static_assert(WorkerPass<TWritingPass>);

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
// too. The bytes written are the pass's progress, except under display
// widths, where the output's size is not known before and the pass counts
// the input it has read.
struct TChunkLines final : TLineOutput {
    TChunkLines(TWritingPass& Owner, bool Drawing) : Pass(Owner), Draws(Drawing) {}

    void TakeLines(const char* Bytes, std::size_t Size) override {
        WaitInTurn(Pass, Chunk, Draws);
        WriteToSink(Pass.Output.Sink, Pass.Output.Space, Bytes, Size);
        if (Pass.Input.Settings.Widths == TWidthRule::Bytes) {
            AddProgress(Pass.Progress, Size);
        }
    }

    TWritingPass& Pass;
    bool Draws = false;
    std::uint64_t Chunk = 0;
};

// The scan of a chunk's lines into each formatter, and what waits in it
// handed on. Always inlined, as the scan is, into the function compiled
// for TStep.
template <typename TStep>
[[gnu::always_inline]] inline TScanResult ScanChunkLines(TLineScanner& Scanner,
                                                         TChunkScanStart From, std::uint64_t To,
                                                         TLineFormatter& Formatter) {
    return ScanLines(Scanner, From.From, To, From.AtLineStart, NoPosition, Formatter, TStep{});
}
template <typename TStep>
[[gnu::always_inline]] inline TScanResult ScanChunkLines(TLineScanner& Scanner,
                                                         TChunkScanStart From, std::uint64_t To,
                                                         TScreenLineFormatter& Screen) {
    return ScanScreenLines(Scanner, From.From, To, From.AtLineStart, Screen, TStep{});
}
void FlushLines(TLineFormatter& Formatter) {
    FlushFormatter(Formatter);
}
void FlushLines(TScreenLineFormatter& Screen) {
    FlushScreenFormatter(Screen);
}

// The worker's chunks formatted by Formatter: the worker's own, or, under
// display widths, one that writes into its buffer.
// Always inlined, as the scan is, into the function compiled for TStep.
template <typename TStep, typename TFormatter>
[[gnu::always_inline]] inline void WriteChunks(TWritingPass& Pass, TWorker& Worker,
                                               TChunkLines& Lines, TFormatter& Formatter) {
    std::size_t Chunk = 0;
    while (!HasFailed(Pass.Latch) && TakeChunk(Pass.Queue, Chunk)) {
        Lines.Chunk = Chunk;
        const TChunkScanStart From = ChunkScanStart(Pass.Input, Pass.Queue, Chunk);
        const TScanResult Result =
            ScanChunkLines<TStep>(Worker.Scanner, From, ChunkEnd(Pass.Queue, Chunk), Formatter);
        // The measuring pass ended the input at its first Ctrl-Z; one
        // before it, or another count of records, is another input.
        if (Result.CtrlZAt != NoPosition || Result.Records != Pass.Layout.ChunkRecords[Chunk]) {
            throw TIoFailure{TextResult::InvalidInput};
        }
        WaitInTurn(Pass, Chunk, Worker.Draws);
        FlushLines(Formatter);
        PassTurn(Pass.Output, Chunk);
        if constexpr (std::is_same_v<TFormatter, TScreenLineFormatter>) {
            AddProgress(Pass.Progress, ChunkEnd(Pass.Queue, Chunk) - ChunkStart(Pass.Queue, Chunk));
        }
        if (Worker.Draws) {
            DrawProgress(Pass.Progress);
        }
    }
}

template <typename TStep> inline void TWritingPass::Run(TWorker& Worker) {
    TChunkLines Lines(*this, Worker.Draws);
    StartFormatter(Worker.Formatter, Layout.Cells, Places, Layout.ColumnCount, Lines);
    if (Input.Settings.Widths == TWidthRule::Display) {
        TScreenLineFormatter Screen{Worker.Formatter};
        WriteChunks<TStep>(*this, Worker, Lines, Screen);
        return;
    }
    WriteChunks<TStep>(*this, Worker, Lines, Worker.Formatter);
}
} // namespace

std::optional<TPassFailure> WriteAlignedTable(std::vector<TWorker>& Workers,
                                              const TPassInput& Input, const TTableLayout& Layout,
                                              const TOutputSink& Sink) {
    // Under display widths the output's size is known only once it is
    // written: its disk is set aside a step ahead of the writer to the end,
    // and what lies beyond the table is given back then. (Set aside only up
    // to the least the table takes, the rest of the file was left to the
    // file system, whose close then waited for the whole file to be
    // written out.) The pass's progress counts the input it has read.
    const bool OnScreen = Input.Settings.Widths == TWidthRule::Display;
    const std::uint64_t Reserved = OnScreen ? ~std::uint64_t{0} : Layout.OutputSize;
    // One table of short places for all threads, made here on the calling
    // thread. Refused, it is only a faster way: the formatters then take
    // every value by the cell table, with the same bytes.
    // Under display widths they place the ASCII values, whose widths are
    // their lengths.
    TShortPlaceList Places;
    try {
        Places = LinePlaces(Layout.Cells, Layout.ColumnCount, Input.Settings.OutputBufferSize);
    } catch (const TMemoryRefused&) {
        Places = TShortPlaceList();
    }
    const TShortPlace* const Shared = Places.empty() ? nullptr : Places.data();
    TWritingPass Pass{Input, Layout, Shared, TOrderedOutput(Sink, Reserved), {}, {}, {}};
    StartPassProgress(Pass.Progress, TProgressPhase::Writing,
                      OnScreen ? Layout.Range.Limit - Layout.Range.Start : Layout.OutputSize);
    StartChunks(Pass.Queue, Layout.Range, Input.Settings.ChunkSize);
    std::size_t Threads = ThreadsFor(Pass.Queue, Workers.size());
    if (Input.Settings.CappedWriters) {
        Threads = WritingThreadCount(static_cast<unsigned>(Threads));
    }
    RunWorkers(Workers, Threads, Pass, Input.Step);
    if (Pass.Latch.Failed.load()) {
        // A run that stops short keeps no disk beyond what it wrote.
        ReleaseSinkSpace(Sink, Pass.Output.Space);
        return Pass.Latch.Failure;
    }
    if (OnScreen) {
        ReleaseSinkSpace(Sink, Pass.Output.Space);
    }
    return std::nullopt;
}
} // namespace kolvanta
