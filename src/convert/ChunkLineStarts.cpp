#include "convert/ChunkLineStarts.h"

#include "bytes/ByteScan.h"
#include "table/QuoteTracker.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace kolvanta {
namespace {
// Bytes in front of a chunk that leave only the states it may start in: a
// blank has three bytes at most, and a quote's meaning waits one byte.
constexpr std::size_t LookBack = 3;
// Chunks finished ahead of the one whose turn it is, at most.
constexpr std::size_t RingSlots = 64;
constexpr std::size_t NoRun = MaxQuoteStates;

// One state a chunk may start in, and its run over the chunk.
struct TEntryRun {
    TQuoteState Entry = LineBegun;
    TQuoteRun Run;
    // The run it goes on as from MergedAt, where they met.
    std::size_t MergedInto = NoRun;
    std::uint64_t MergedAt = 0;
};

struct TChunkRuns {
    std::array<TEntryRun, MaxQuoteStates> Runs{};
    std::size_t Count = 0;
};

// What the chunk tells for one state it may start in.
struct TEntryResult {
    TQuoteState Entry = LineBegun;
    TQuoteState Exit = LineBegun;
    std::uint64_t FirstLineStart = NoPosition;
    std::uint64_t LastOpening = NoPosition;
};

struct TChunkResult {
    std::array<TEntryResult, MaxQuoteStates> Entries{};
    std::size_t Count = 0;
    std::uint64_t CtrlZAt = NoPosition;
    bool Ready = false;
};

void AddRun(TChunkRuns& Runs, TQuoteState Entry, std::uint64_t Start) {
    for (std::size_t Index = 0; Index < Runs.Count; ++Index) {
        if (Runs.Runs[Index].Entry == Entry) {
            return;
        }
    }
    TEntryRun& Added = Runs.Runs[Runs.Count++];
    Added.Entry = Entry;
    Added.Run.State = Entry;
    Added.Run.Position = Start;
    // Right after a line end the chunk's first line starts at its start.
    Added.Run.FirstLineStart = Entry == LineBegun ? Start : NoPosition;
}

// A run for every state the chunk from Start may begin in: the states that
// the bytes in front of it lead to from any state, or from the range's
// start, a line start, when it lies that close.
void StartRuns(const TQuoteTracker& Tracker, TLineScanner& Scanner, std::uint64_t RangeStart,
               std::uint64_t Start, TChunkRuns& Runs) {
    const auto Back =
        static_cast<std::size_t>(std::min<std::uint64_t>(LookBack, Start - RangeStart));
    std::array<char, LookBack> Before{};
    if (Back > 0) {
        ReadExactly(Scanner.Source, Start - Back, Before.data(), Back);
    }
    const std::string_view Seen(Before.data(), Back);
    if (Back < LookBack) {
        AddRun(Runs, FollowBytes(Tracker, LineBegun, Seen), Start);
        return;
    }
    for (std::size_t State = 0; State < Tracker.StateCount; ++State) {
        AddRun(Runs, FollowBytes(Tracker, static_cast<TQuoteState>(State), Seen), Start);
    }
}

// Lets the run at Index, which has just stopped, and those that stand in
// the same state at the same place go on as one. A run that has met no line
// start yet can only be the one that goes on, as its first is still to come.
void MergeMeeting(TChunkRuns& Runs, std::size_t Index) {
    std::size_t Stays = Index;
    for (std::size_t Other = 0; Other < Runs.Count; ++Other) {
        const TQuoteRun& Here = Runs.Runs[Stays].Run;
        TEntryRun& Met = Runs.Runs[Other];
        if (Other == Stays || Met.MergedInto != NoRun || Met.Run.Position != Here.Position ||
            Met.Run.State != Here.State) {
            continue;
        }
        std::size_t Goes = Other;
        if (Met.Run.FirstLineStart == NoPosition) {
            if (Here.FirstLineStart == NoPosition) {
                continue;
            }
            Goes = Stays;
            Stays = Other;
        }
        Runs.Runs[Goes].MergedInto = Stays;
        Runs.Runs[Goes].MergedAt = Here.Position;
    }
}

// Advances every run over the span, the one furthest behind first, so
// that runs that meet at a line start stand there at the same time.
template <typename TStep>
void AdvanceRuns(const TQuoteTracker& Tracker, TChunkRuns& Runs, const TQuoteSpan& Span) {
    const std::uint64_t End = Span.Start + Span.Size;
    for (;;) {
        std::size_t Behind = NoRun;
        std::size_t Moving = 0;
        for (std::size_t Index = 0; Index < Runs.Count; ++Index) {
            const TEntryRun& Entry = Runs.Runs[Index];
            if (Entry.MergedInto != NoRun || Entry.Run.Position >= End) {
                continue;
            }
            ++Moving;
            if (Behind == NoRun || Entry.Run.Position < Runs.Runs[Behind].Run.Position) {
                Behind = Index;
            }
        }
        if (Behind == NoRun) {
            return;
        }
        // A run that alone has not reached the span's end can meet another
        // only there.
        AdvanceQuoteRun(Tracker, Runs.Runs[Behind].Run, Span, Moving > 1, TStep{});
        MergeMeeting(Runs, Behind);
    }
}

// What the run from Index found, followed through the runs it went on as.
TEntryResult ResolveRun(const TChunkRuns& Runs, std::size_t Index) {
    const TEntryRun& Entry = Runs.Runs[Index];
    TEntryResult Result{Entry.Entry, Entry.Run.State, Entry.Run.FirstLineStart,
                        Entry.Run.LastOpening};
    if (Entry.MergedInto == NoRun) {
        return Result;
    }
    const TEntryResult Followed = ResolveRun(Runs, Entry.MergedInto);
    Result.Exit = Followed.Exit;
    if (Followed.LastOpening != NoPosition && Followed.LastOpening >= Entry.MergedAt) {
        Result.LastOpening = Followed.LastOpening;
    }
    return Result;
}

// Runs the chunk [Start, End) from every state it may start in, up to a
// Ctrl-Z, through the scanner's window, which holds no bytes afterwards.
template <typename TStep>
void RunChunk(const TQuoteTracker& Tracker, TLineScanner& Scanner, std::uint64_t RangeStart,
              std::uint64_t Start, std::uint64_t End, TChunkResult& Result) {
    TChunkRuns Runs;
    StartRuns(Tracker, Scanner, RangeStart, Start, Runs);
    const TByteRoom Buffer = BorrowWindowBuffer(Scanner);
    char* const Bytes = Buffer.Bytes;
    for (std::uint64_t Pos = Start; Pos < End;) {
        const auto Size = static_cast<std::size_t>(std::min<std::uint64_t>(Buffer.Size, End - Pos));
        ReadExactly(Scanner.Source, Pos, Bytes, Size);
        // The blocks of 64 that reach past the bytes read see zeros there.
        std::memset(Bytes + Size, 0, WindowPadding);
        // One look for the first quote or Ctrl-Z; most chunks have neither.
        const std::size_t First = FindAnyOf<TStep>(Bytes, 0, Size, '"', CtrlZ, '"', CtrlZ);
        const std::size_t Stop =
            Bytes[First] == '"' ? FindAnyOf<TStep>(Bytes, First, Size, CtrlZ, CtrlZ, CtrlZ, CtrlZ)
                                : First;
        AdvanceRuns<TStep>(Tracker, Runs, TQuoteSpan{Bytes, Pos, Stop, std::min(First, Stop)});
        if (Stop != Size) {
            Result.CtrlZAt = Pos + Stop;
            break;
        }
        Pos += Size;
    }
    Result.Count = Runs.Count;
    for (std::size_t Index = 0; Index < Runs.Count; ++Index) {
        Result.Entries[Index] = ResolveRun(Runs, Index);
    }
}

// The step's threads: chunks taken in turn and run, their results taken
// in input order by whichever thread finishes the chunk next in line.
struct TLineStartStep {
    TLineStartStep(const TPassInput& Given, const TQuoteTracker& Built, TOutputEmptying* Old)
        : Input(Given), Tracker(Built), Emptying(Old), Ring(RingSlots) {}

    const TPassInput& Input;
    const TQuoteTracker& Tracker;
    // The old output, emptied beside the step (OutputEmptying.h), or null.
    TOutputEmptying* Emptying = nullptr;
    TChunkQueue Queue;
    TFailureLatch Latch;
    // The first Ctrl-Z any chunk found: chunks past it need no run.
    std::atomic<std::uint64_t> CtrlZSeen{NoPosition};
    // Under Lock: the ring, the chunk whose turn it is, and what the
    // chunks before it told.
    std::mutex Lock;
    std::condition_variable TurnMoved;
    std::vector<TChunkResult> Ring;
    std::size_t Turn = 0;
    bool Abandoned = false;
    TQuoteState State = LineBegun;
    std::uint64_t OpenedAt = NoPosition;
    std::uint64_t CtrlZAt = NoPosition;
    std::vector<std::uint64_t> LineStarts;

    bool Acquire(TWorker& Worker) {
        return PrepareScanner(Worker.Scanner, Input.Source, Queue.Range.Limit,
                              Input.Settings.Separator, Input.Settings.WindowSize);
    }
    void HelpersStarted(std::size_t Count) {
        if (Emptying != nullptr) {
            ReachEmptying(*Emptying, TEmptyingMoment::HelpersStarted, Count);
        }
    }
    void Fail(TPassFailure Failure);
    template <typename TStep> void Run(TWorker& Worker);
};
static_assert(WorkerPass<TLineStartStep>);

void TLineStartStep::Fail(TPassFailure Failure) {
    LatchFailure(Latch, Failure);
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        Abandoned = true;
    }
    TurnMoved.notify_all();
}

// Takes what the chunk whose turn it is tells, for the state the chunk
// before ended in. False when it has no run from that state: its bytes
// changed between the reads.
bool TakeInTurn(TLineStartStep& Step, const TChunkResult& Result) {
    if (Step.CtrlZAt != NoPosition) {
        return true;
    }
    const auto Found =
        std::find_if(Result.Entries.begin(), Result.Entries.begin() + Result.Count,
                     [&](const TEntryResult& Entry) { return Entry.Entry == Step.State; });
    if (Found == Result.Entries.begin() + Result.Count) {
        return false;
    }
    Step.LineStarts[Step.Turn] = Found->FirstLineStart;
    if (Found->LastOpening != NoPosition) {
        Step.OpenedAt = Found->LastOpening;
    }
    Step.State = Found->Exit;
    Step.CtrlZAt = Result.CtrlZAt;
    return true;
}

// Waits until the chunk's result has a slot in the ring.
void WaitForSlot(TLineStartStep& Step, std::size_t Chunk) {
    std::unique_lock<std::mutex> Hold(Step.Lock);
    Step.TurnMoved.wait(Hold, [&] { return Step.Abandoned || Chunk < Step.Turn + RingSlots; });
    if (Step.Abandoned) {
        throw TStopped{};
    }
}

// Puts the chunk's result in the ring and takes every result whose turn
// has come.
void PutInRing(TLineStartStep& Step, std::size_t Chunk, const TChunkResult& Result) {
    bool Moved = false;
    bool Consistent = true;
    {
        const std::lock_guard<std::mutex> Hold(Step.Lock);
        TChunkResult& Slot = Step.Ring[Chunk % RingSlots];
        Slot = Result;
        Slot.Ready = true;
        while (Consistent && Step.Turn < Step.Queue.Count &&
               Step.Ring[Step.Turn % RingSlots].Ready) {
            TChunkResult& Next = Step.Ring[Step.Turn % RingSlots];
            Consistent = TakeInTurn(Step, Next);
            Next.Ready = false;
            ++Step.Turn;
            Moved = true;
        }
    }
    if (Moved) {
        Step.TurnMoved.notify_all();
    }
    if (!Consistent) {
        throw TIoFailure{TextResult::InvalidInput};
    }
}

template <typename TStep> void TLineStartStep::Run(TWorker& Worker) {
    if (!Worker.Draws && Emptying != nullptr) {
        ReachEmptying(*Emptying, TEmptyingMoment::HelperStarts);
    }
    std::size_t Chunk = 0;
    while (!HasFailed(Latch) && TakeChunk(Queue, Chunk)) {
        WaitForSlot(*this, Chunk);
        TChunkResult Result;
        const std::uint64_t Start = ChunkStart(Queue, Chunk);
        if (Start < CtrlZSeen.load(std::memory_order_relaxed)) {
            RunChunk<TStep>(Tracker, Worker.Scanner, Queue.Range.Start, Start,
                            ChunkEnd(Queue, Chunk), Result);
            std::uint64_t Known = CtrlZSeen.load();
            while (Result.CtrlZAt < Known &&
                   !CtrlZSeen.compare_exchange_weak(Known, Result.CtrlZAt)) {
            }
        }
        PutInRing(*this, Chunk, Result);
    }
}
} // namespace

TChunkLineStarts FindChunkLineStarts(std::vector<TWorker>& Workers, const TPassInput& Input,
                                     TInputRange Range, TOutputEmptying* Emptying) {
    const TQuoteTracker Tracker =
        BuildQuoteTracker(Input.Settings.Separator, Input.Settings.Comment);
    TLineStartStep Step(Input, Tracker, Emptying);
    StartChunks(Step.Queue, Range, Input.Settings.ChunkSize);
    Step.LineStarts.assign(Step.Queue.Count, NoPosition);
    RunWorkers(Workers, ThreadsFor(Step.Queue, Workers.size()), Step, Input.Step);
    TChunkLineStarts Found;
    if (Step.Latch.Failed.load()) {
        Found.Failure = Step.Latch.Failure;
        return Found;
    }
    Found.Range = Range;
    if (Step.CtrlZAt != NoPosition) {
        // Nothing from the Ctrl-Z on counts: the range's chunks end there.
        Found.Range.Limit = Step.CtrlZAt;
        TChunkQueue Kept;
        StartChunks(Kept, Found.Range, Input.Settings.ChunkSize);
        Step.LineStarts.resize(Kept.Count);
    }
    Found.LineStarts = std::move(Step.LineStarts);
    Found.OpenQuoteAt = Step.State == Quoted ? Step.OpenedAt : NoPosition;
    return Found;
}

std::uint64_t CountLineNumber(TLineScanner& Scanner, std::uint64_t Position) {
    std::uint64_t LineEnds = 0;
    bool AfterCr = false;
    const TByteRoom Buffer = BorrowWindowBuffer(Scanner);
    char* const Bytes = Buffer.Bytes;
    for (std::uint64_t Pos = 0; Pos < Position;) {
        const auto Size =
            static_cast<std::size_t>(std::min<std::uint64_t>(Buffer.Size, Position - Pos));
        ReadExactly(Scanner.Source, Pos, Bytes, Size);
        for (std::size_t Index = 0; Index < Size; ++Index) {
            // Words without a byte as low as CR need no closer look.
            if (Index % 8 == 0 && Size - Index >= 8 && !AfterCr &&
                !MayHoldByteBelow(LoadWord(Bytes + Index), '\r' + 1)) {
                Index += 7;
                continue;
            }
            const char Byte = Bytes[Index];
            if (Byte == '\r' || (Byte == '\n' && !AfterCr)) {
                ++LineEnds;
            }
            AfterCr = Byte == '\r';
        }
        Pos += Size;
    }
    return LineEnds + 1;
}

std::string OpenQuoteWarning(std::uint64_t QuoteAt, std::uint64_t Line) {
    return "Warning: a quoted value that opens at byte " + std::to_string(QuoteAt + 1) + " (line " +
           std::to_string(Line) + ") is never closed; it runs to the end of the input.";
}
} // namespace kolvanta
