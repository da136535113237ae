#include "run/TableConversion.h"

#include "output/ColumnLayout.h"
#include "output/LineFormatter.h"
#include "table/LineScanner.h"
#include "textfile/FailureReport.h"
#include "textfile/ProgressLine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace kolvanta {
namespace {
// The turn of no chunk: set when a thread fails, so that every thread
// waiting for its turn wakes up and stops.
constexpr std::uint64_t NoTurn = ~std::uint64_t{0};

// Thrown in a thread that stops because another one failed.
struct TStopped {};

// The measuring pass's sink: the widths and types of the columns that have
// held a non-empty value so far, and the largest value count.
struct TColumnMeasure {
    std::vector<TColumnState> Columns;
    std::size_t ColumnCount = 0;

    void TakeValue(std::size_t Column, std::string_view Value) {
        if (Column >= Columns.size()) {
            Columns.resize(Column + 1, TColumnState{0});
        }
        MeasureValue(Columns[Column], Value);
    }
    void EndRecord(std::size_t ValueCount) { ColumnCount = std::max(ColumnCount, ValueCount); }
};

// Takes nothing: the first line left out under -N is counted, not measured.
struct TNoSink {
    void TakeValue(std::size_t, std::string_view) {}
    void EndRecord(std::size_t) {}
};

// What the threads of one conversion share. Each chunk's record count is
// written by the one thread that scans the chunk and read after the pass.
struct TShared {
    const TByteSource* Source = nullptr;
    const TConversionSettings* Settings = nullptr;
    const TOutputTarget* Output = nullptr;
    std::uint64_t Start = 0;
    std::uint64_t Limit = 0;
    std::size_t ChunkCount = 0;
    std::vector<std::uint64_t> ChunkRecords;
    std::atomic<std::size_t> NextChunk{0};
    std::atomic<std::uint64_t> CtrlZAt{NoPosition};
    // The writing pass: the measured columns, and the chunk whose output
    // may reach the file now. The turn changes once a chunk, under the lock;
    // a thread whose turn it is sees so without taking it.
    const TColumnState* Columns = nullptr;
    std::size_t ColumnCount = 0;
    std::atomic<std::uint64_t> Turn{0};
    std::mutex TurnLock;
    std::condition_variable TurnChanged;
    // What the progress line shows: bytes read or written by all threads.
    TProgressPhase Phase = TProgressPhase::Reading;
    // Stored input was shown while it was read; measuring it in memory is
    // quick and is not shown again.
    bool ShowsMeasuring = true;
    std::uint64_t ProgressTotal = 0;
    std::atomic<std::uint64_t> BytesDone{0};
    // The first failure of any thread.
    std::atomic<bool> Failed{false};
    TextResult FailureCode = TextResult::Ok;
    bool OutOfMemory = false;
};

struct TWorker {
    TShared* Shared = nullptr;
    // The calling thread's worker, the only one that draws the progress line.
    bool Draws = false;
    TLineScanner Scanner;
    TColumnMeasure Measure;
    TLineFormatter Formatter;
    std::size_t Chunk = 0;
};

void RecordFailure(TShared& Shared, TextResult Code, bool OutOfMemory) {
    bool Expected = false;
    if (Shared.Failed.compare_exchange_strong(Expected, true)) {
        Shared.FailureCode = Code;
        Shared.OutOfMemory = OutOfMemory;
    }
    {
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

void LowerCtrlZ(TShared& Shared, std::uint64_t Position) {
    std::uint64_t Known = Shared.CtrlZAt.load();
    while (Position < Known && !Shared.CtrlZAt.compare_exchange_weak(Known, Position)) {
    }
}

// The progress line, from the calling thread between its chunks.
void ShowDone(const TWorker& Worker) {
    const TShared& Shared = *Worker.Shared;
    if (Worker.Draws && (Shared.ShowsMeasuring || Shared.Phase != TProgressPhase::Reading)) {
        ShowProgress(Shared.Phase, Shared.BytesDone.load(std::memory_order_relaxed),
                     Shared.ProgressTotal);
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

// How often a thread looks for its turn, giving way in between, before it
// sleeps: the chunk before is most often nearly written, and waking a
// sleeping thread takes longer than that.
constexpr int TurnLooks = 2000;

void WaitForTurn(TShared& Shared, std::uint64_t Chunk) {
    for (int Look = 0; Look < TurnLooks && Shared.Turn.load() != Chunk; ++Look) {
        std::this_thread::yield();
    }
    if (Shared.Turn.load() != Chunk) {
        std::unique_lock<std::mutex> Hold(Shared.TurnLock);
        Shared.TurnChanged.wait(
            Hold, [&] { return Shared.Turn.load() == Chunk || Shared.Failed.load(); });
    }
    if (Shared.Failed.load()) {
        throw TStopped{};
    }
}

// Hands the turn on to the next chunk, unless a failure took it away.
void PassTurn(TShared& Shared, std::uint64_t Chunk) {
    {
        const std::lock_guard<std::mutex> Hold(Shared.TurnLock);
        if (Shared.Turn.load() == Chunk) {
            Shared.Turn.store(Chunk + 1);
        }
    }
    Shared.TurnChanged.notify_all();
}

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
    WaitForTurn(*Worker.Shared, Worker.Chunk);
    WriteOutput(*Worker.Shared->Output, Bytes, Size);
    Worker.Shared->BytesDone.fetch_add(Size, std::memory_order_relaxed);
}

void WriteChunks(TWorker& Worker) {
    TShared& Shared = *Worker.Shared;
    const TConversionSettings& Settings = *Shared.Settings;
    PrepareScanner(Worker.Scanner, *Shared.Source, Shared.Limit, Settings.Separator,
                   Settings.WindowSize);
    PrepareFormatter(Worker.Formatter, Shared.Columns, Shared.ColumnCount,
                     Settings.OutputBufferSize, FlushInTurn, &Worker);
    while (!Shared.Failed.load(std::memory_order_relaxed)) {
        const std::size_t Chunk = Shared.NextChunk.fetch_add(1);
        if (Chunk >= Shared.ChunkCount) {
            return;
        }
        Worker.Chunk = Chunk;
        const TScanResult Result =
            ScanLines(Worker.Scanner, ChunkStart(Shared, Chunk), ChunkEnd(Shared, Chunk),
                      Chunk == 0, NoPosition, Worker.Formatter);
        // The measuring pass ended the input at its first Ctrl-Z; one
        // before it, or another count of records, is another input.
        if (Result.CtrlZAt != NoPosition || Result.Records != Shared.ChunkRecords[Chunk]) {
            throw TIoFailure{TextResult::InvalidInput};
        }
        WaitForTurn(Shared, Chunk);
        FlushFormatter(Worker.Formatter);
        PassTurn(Shared, Chunk);
        ShowDone(Worker);
    }
}

void RunGuarded(TWorker& Worker, void (*Body)(TWorker&)) {
    try {
        Body(Worker);
    } catch (const TIoFailure& Failure) {
        RecordFailure(*Worker.Shared, Failure.Code, false);
    } catch (const TStopped&) {
    } catch (const std::bad_alloc&) {
        RecordFailure(*Worker.Shared, TextResult::Ok, true);
    } catch (const std::length_error&) {
        RecordFailure(*Worker.Shared, TextResult::Ok, true);
    }
}

// Runs Body on every worker: the calling thread takes the first, a thread
// of its own each of the others. A thread that cannot be started leaves its
// share to the others.
void RunWorkers(std::vector<TWorker>& Workers, std::size_t Count, void (*Body)(TWorker&)) {
    std::vector<std::thread> Threads;
    Threads.reserve(Count);
    for (std::size_t Index = 1; Index < Count; ++Index) {
        try {
            Threads.emplace_back(RunGuarded, std::ref(Workers[Index]), Body);
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    RunGuarded(Workers[0], Body);
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
}

void StartPass(TShared& Shared) {
    Shared.ChunkCount = Shared.Start >= Shared.Limit
                            ? 0
                            : static_cast<std::size_t>(
                                  (Shared.Limit - Shared.Start + Shared.Settings->ChunkSize - 1) /
                                  Shared.Settings->ChunkSize);
    Shared.NextChunk.store(0);
}

// The threads worth starting for the chunks of a pass.
std::size_t ThreadsFor(const TShared& Shared, std::size_t Workers) {
    return std::max<std::size_t>(1, std::min(Workers, Shared.ChunkCount));
}

bool SameFacts(const TByteSource& Source, const platform::TFileFacts& Facts) {
    platform::TFileFacts Now;
    if (platform::QueryFileFacts(Source.Handle, Now) != TextResult::Ok) {
        return false;
    }
    return Now.Size == Facts.Size && Now.Modified == Facts.Modified;
}

// Measures [Shared.Start, Shared.Limit) into the workers, again up to a
// Ctrl-Z if one turns up. False after a failure.
bool MeasureInput(TShared& Shared, std::vector<TWorker>& Workers) {
    for (;;) {
        StartPass(Shared);
        Shared.ChunkRecords.assign(Shared.ChunkCount, 0);
        Shared.CtrlZAt.store(NoPosition);
        Shared.BytesDone.store(0);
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

// The columns of all workers' measures in one list.
std::vector<TColumnState> MergeMeasures(std::vector<TWorker>& Workers) {
    std::size_t ColumnCount = 0;
    for (const TWorker& Worker : Workers) {
        ColumnCount = std::max(ColumnCount, Worker.Measure.ColumnCount);
    }
    std::vector<TColumnState> Columns(ColumnCount, TColumnState{0});
    for (TWorker& Worker : Workers) {
        for (std::size_t Column = 0; Column < Worker.Measure.Columns.size(); ++Column) {
            Columns[Column] = MergeColumns(Columns[Column], Worker.Measure.Columns[Column]);
        }
        Worker.Measure = TColumnMeasure{};
    }
    return Columns;
}

TConversionOutcome Failure(const TShared& Shared) {
    TConversionOutcome Outcome;
    Outcome.FailureCode = Shared.FailureCode;
    Outcome.OutOfMemory = Shared.OutOfMemory;
    return Outcome;
}

TConversionOutcome Changed() {
    TConversionOutcome Outcome;
    Outcome.FailureCode = TextResult::InvalidInput;
    return Outcome;
}
} // namespace

unsigned ChooseThreadCount(std::uint64_t Size) {
    if (const char* Setting = std::getenv("KOLVANTA_THREADS")) {
        char* End = nullptr;
        const unsigned long Count = std::strtoul(Setting, &End, 10);
        if (End != Setting && *End == '\0' && Count > 0) {
            return static_cast<unsigned>(std::min<unsigned long>(Count, 1024));
        }
    }
    if (Size < SmallInput) {
        return 1;
    }
    return std::min(platform::UsableProcessorCount(), ThreadCap);
}

TConversionOutcome ConvertSource(const TByteSource& Source, const TOutputTarget& Output,
                                 const TConversionSettings& Settings,
                                 const platform::TFileFacts* Facts) {
    TShared Shared;
    Shared.Source = &Source;
    Shared.Settings = &Settings;
    Shared.Output = &Output;
    Shared.Limit = Source.Size;
    std::vector<TWorker> Workers(std::max(1u, Settings.Threads));
    for (TWorker& Worker : Workers) {
        Worker.Shared = &Shared;
    }
    Workers[0].Draws = true;
    Shared.ProgressTotal = Source.Size;
    Shared.ShowsMeasuring = Source.Stored == nullptr;
    std::uint64_t Records = 0;
    if (Settings.SkipFirstLine) {
        // The line left out may stand after any number of blank lines; it
        // is found first, and the chunks start after it.
        RunGuarded(Workers[0], [](TWorker& Worker) {
            TShared& State = *Worker.Shared;
            PrepareScanner(Worker.Scanner, *State.Source, State.Limit, State.Settings->Separator,
                           State.Settings->WindowSize);
            TNoSink Ignored;
            const TScanResult Result = ScanLines(Worker.Scanner, 0, State.Limit, true, 1, Ignored);
            State.ChunkRecords.assign(1, Result.Records);
            State.Start = Result.End;
            if (Result.CtrlZAt != NoPosition) {
                State.Limit = Result.CtrlZAt;
            }
        });
        if (Shared.Failed.load()) {
            return Failure(Shared);
        }
        Records = Shared.ChunkRecords[0];
    }
    const std::uint64_t SkippedRecords = Records;
    if (!MeasureInput(Shared, Workers)) {
        return Failure(Shared);
    }
    for (const std::uint64_t Count : Shared.ChunkRecords) {
        Records += Count;
    }
    const std::vector<TColumnState> Columns = MergeMeasures(Workers);
    if (Settings.BetweenPasses != nullptr) {
        Settings.BetweenPasses(Settings.BetweenPassesContext);
    }
    if (Facts != nullptr && !SameFacts(Source, *Facts)) {
        return Changed();
    }
    if (!Columns.empty()) {
        Shared.Columns = Columns.data();
        Shared.ColumnCount = Columns.size();
        Shared.Phase = TProgressPhase::Writing;
        Shared.ProgressTotal =
            (Records - SkippedRecords) * OutputLineLength(Columns.data(), Columns.size());
        Shared.BytesDone.store(0);
        StartPass(Shared);
        Shared.Turn.store(0);
        RunWorkers(Workers, ThreadsFor(Shared, Workers.size()), WriteChunks);
        if (Shared.Failed.load()) {
            return Failure(Shared);
        }
        if (Facts != nullptr && !SameFacts(Source, *Facts)) {
            return Changed();
        }
    }
    TConversionOutcome Outcome;
    Outcome.Records = Records;
    return Outcome;
}

std::uint64_t ConvertStreams(TextStream& InFile, TextStream& OutFile,
                             const TConversionSettings& Settings) {
    platform::TFileFacts Facts;
    const TextResult Code = platform::QueryFileFacts(InFile.Handle, Facts);
    if (Code != TextResult::Ok) {
        ReportFailure(Code);
    }
    TConversionSettings Chosen = Settings;
    TOutputTarget Output;
    Output.Handle = OutFile.Handle;
    TConversionOutcome Outcome;
    if (Facts.IsRegular && Facts.Size > 0) {
        if (Chosen.Threads == 0) {
            Chosen.Threads = ChooseThreadCount(Facts.Size);
        }
        Outcome = ConvertSource(FileSource(InFile.Handle, Facts.Size), Output, Chosen, &Facts);
    } else {
        // Read once as it comes, then both passes over what was stored.
        TStoredInput Stored;
        StoreStream(InFile, Stored);
        Chosen.Threads = 1;
        Outcome = ConvertSource(StoredSource(Stored), Output, Chosen, nullptr);
    }
    if (Outcome.OutOfMemory) {
        ReportOutOfMemory();
    }
    if (Outcome.FailureCode != TextResult::Ok) {
        ReportFailure(Outcome.FailureCode);
    }
    CloseStream(InFile);
    CloseStream(OutFile);
    return Outcome.Records;
}
} // namespace kolvanta
