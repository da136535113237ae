#include "convert/TableConversion.h"

#include "convert/ConversionThreads.h"
#include "convert/InputCopy.h"
#include "convert/MeasuringPass.h"
#include "convert/WritingPass.h"
#include "textfile/FailureReport.h"

#include <algorithm>
#include <vector>

namespace kolvanta {
namespace {
// Takes nothing: the first line left out under -N is counted, not measured.
struct TNoSink {
    void TakeValue(std::size_t, std::string_view) {}
    void EndRecord(std::size_t) {}
};

// The scan for the line left out under -N, on the calling thread.
struct TScanHeaderLine {
    template <typename TStep> static void Run(TWorker& Self);
};

template <typename TStep> void TScanHeaderLine::Run(TWorker& Self) {
    TShared& State = *Self.Shared;
    // The calling thread's window was taken before: nothing to refuse.
    if (!PrepareWindow(Self)) {
        RecordFailure(State, TextResult::Ok, true);
        return;
    }
    TNoSink Ignored;
    const TScanResult Result = ScanLines(Self.Scanner, 0, State.Limit, true, 1, Ignored, TStep{});
    State.ChunkRecords.assign(1, Result.Records);
    State.Start = Result.End;
    if (Result.CtrlZAt != NoPosition) {
        State.Limit = Result.CtrlZAt;
    }
}

// The line left out under -N may stand after any number of blank lines; it
// is found first, on the calling thread, and the chunks start after it.
// Records gets the records it counted (0 or 1); false after a failure.
bool SkipHeaderLine(TShared& Shared, TWorker& Worker, std::uint64_t& Records) {
    RunGuarded(Worker, RunWithBlockStep<TScanHeaderLine>);
    if (Shared.Failed.load()) {
        return false;
    }
    Records = Shared.ChunkRecords[0];
    return true;
}

bool SameFacts(const TByteSource& Source, const platform::TFileFacts* Facts) {
    if (Facts == nullptr) {
        return true;
    }
    platform::TFileFacts Now;
    if (platform::QueryFileFacts(Source.Handle, Now) != TextResult::Ok) {
        return false;
    }
    return Now.Size == Facts->Size && Now.Modified == Facts->Modified;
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

TConversionOutcome ConvertSource(const TByteSource& Source, const TOutputTarget& Output,
                                 const TConversionSettings& Settings,
                                 const platform::TFileFacts* Facts) {
    TShared Shared;
    Shared.Source = &Source;
    Shared.Settings = &Settings;
    Shared.Step = UsableBlockStep(Settings.Step);
    Shared.Output = &Output;
    Shared.Limit = Source.Size;
    Shared.ProgressTotal = Source.Size;
    std::vector<TWorker> Workers(std::max(1u, Settings.Threads));
    for (TWorker& Worker : Workers) {
        Worker.Shared = &Shared;
    }
    Workers[0].Draws = true;
    // The calling thread takes all it needs for both passes before any other
    // thread takes anything: what the others take then can only leave them
    // out, never the calling thread.
    if (!AcquireForMeasuring(Workers[0]) || !AcquireForWriting(Workers[0])) {
        TConversionOutcome Outcome;
        Outcome.OutOfMemory = true;
        return Outcome;
    }

    std::uint64_t Skipped = 0;
    if (Settings.SkipFirstLine && !SkipHeaderLine(Shared, Workers[0], Skipped)) {
        return Failure(Shared);
    }
    if (!AnalyseColumns(Shared, Workers)) {
        return Failure(Shared);
    }
    std::uint64_t Records = Skipped;
    for (const std::uint64_t Count : Shared.ChunkRecords) {
        Records += Count;
    }
    std::vector<TColumnState> Columns = MergeMeasures(Workers);
    if (Settings.BetweenPasses != nullptr) {
        Settings.BetweenPasses(Settings.BetweenPassesContext);
    }
    if (!SameFacts(Source, Facts)) {
        return Changed();
    }
    if (Output.Emptying != nullptr) {
        const TextResult Emptied = FinishEmptying(*Output.Emptying);
        if (Emptied != TextResult::Ok) {
            TConversionOutcome Outcome;
            Outcome.FailureCode = Emptied;
            return Outcome;
        }
    }
    if (!Columns.empty()) {
        Shared.ColumnCount = Columns.size();
        LayOutCells(Columns);
        Shared.Cells = Columns.data();
        Shared.Phase = TProgressPhase::Writing;
        const std::uint64_t OutputSize =
            (Records - Skipped) * OutputLineLength(Shared.Cells, Shared.ColumnCount);
        Shared.ProgressTotal = OutputSize;
        // The output's size is known now: set aside, the file system need
        // not look for room write by write. A refusal changes nothing.
        const bool Reserved =
            Output.Memory == nullptr &&
            platform::ReserveFileSpace(Output.Handle, OutputSize) == TextResult::Ok;
        if (!WriteAlignedTable(Shared, Workers)) {
            // A run that stops short keeps no disk beyond what it wrote.
            if (Reserved) {
                (void)platform::ReleaseFileSpace(Output.Handle);
            }
            return Failure(Shared);
        }
        if (!SameFacts(Source, Facts)) {
            return Changed();
        }
    }
    TConversionOutcome Outcome;
    Outcome.Records = Records;
    return Outcome;
}

std::uint64_t ConvertStreams(TextStream& InFile, TextStream& OutFile,
                             const TConversionSettings& Settings) {
    TOutputEmptying Emptying;
    platform::TFileFacts Facts;
    const TextResult Code = platform::QueryFileFacts(InFile.Handle, Facts);
    if (Code != TextResult::Ok) {
        PrepareEmptying(Emptying, OutFile.Handle);
        (void)FinishEmptying(Emptying);
        ReportFailure(Code);
    }
    TConversionSettings Chosen = Settings;
    TOutputTarget Output;
    Output.Handle = OutFile.Handle;
    // An input read once is copied as it comes, and both passes read the
    // copy. No one else can reach the copy, so it cannot change between
    // the passes and is not checked again.
    TInputCopy Copy;
    const bool ReadOnce = !Facts.IsRegular || Facts.Size == 0;
    // The old output is cut beside the measuring pass over a file, on
    // another of its threads. It is cut first where there is none, and
    // before an input read once is copied to a temporary file, which may
    // want the room it gives back.
    PrepareEmptying(Emptying, OutFile.Handle);
    const auto CutNow = [&Emptying] {
        const TextResult Emptied = FinishEmptying(Emptying);
        if (Emptied != TextResult::Ok) {
            ReportFailure(Emptied);
        }
    };
    if (ReadOnce) {
        CutNow();
    }
    Output.Emptying = &Emptying;
    const TByteSource Source =
        ReadOnce ? CopyInput(InFile, Copy) : FileSource(InFile.Handle, Facts.Size);
    if (Chosen.Threads == 0) {
        Chosen.Threads = ChooseThreadCount(Source.Size);
    }
    if (Chosen.Threads <= 1) {
        CutNow();
    }
    const TConversionOutcome Outcome =
        ConvertSource(Source, Output, Chosen, ReadOnce ? nullptr : &Facts);
    // A run that fails leaves the output empty, never what it held before.
    const TextResult Emptied = FinishEmptying(Emptying);
    if (Outcome.OutOfMemory) {
        ReportOutOfMemory();
    }
    if (Outcome.FailureCode != TextResult::Ok) {
        ReportFailure(Outcome.FailureCode);
    }
    if (Emptied != TextResult::Ok) {
        ReportFailure(Emptied);
    }
    CloseStream(InFile);
    CloseStream(OutFile);
    return Outcome.Records;
}
} // namespace kolvanta
