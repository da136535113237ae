#include "convert/TableConversion.h"

#include "convert/ChunkLineStarts.h"
#include "convert/MeasuringPass.h"
#include "convert/ThreadCount.h"
#include "convert/WorkerPool.h"
#include "convert/WritingPass.h"
#include "textfile/FailureReport.h"

#include <algorithm>
#include <vector>

namespace kolvanta {
namespace {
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

TConversionOutcome Failed(TPassFailure Failure) {
    TConversionOutcome Outcome;
    Outcome.FailureCode = Failure.Code;
    Outcome.OutOfMemory = Failure.OutOfMemory;
    return Outcome;
}

TConversionOutcome Changed() {
    return Failed(TPassFailure{TextResult::InvalidInput, false});
}

// The writing pass over what the measuring pass found, once it found any
// column.
std::optional<TPassFailure> WriteMeasured(std::vector<TWorker>& Workers, const TPassInput& Input,
                                          TMeasured& Measured, const TOutputSink& Sink) {
    TColumnList Cells = std::move(Measured.Columns);
    const std::size_t ColumnCount = Cells.size();
    DecideNumericColumns(Cells, Input.Settings.Numbers);
    LayOutCells(Cells);
    TTableLayout Layout;
    Layout.Range = Measured.Range;
    Layout.ChunkRecords = Measured.ChunkRecords;
    Layout.Cells = Cells.data();
    Layout.ColumnCount = ColumnCount;
    Layout.OutputSize = Measured.Records * OutputLineLength(Cells.data(), ColumnCount);
    return WriteAlignedTable(Workers, Input, Layout, Sink);
}

// Where the table's lines lie: after the line left out under -N, up to the
// first Ctrl-Z, and, with quoted values kept whole, where each chunk's
// first line starts, for both passes.
struct TTableLines {
    THeaderLine Header;
    TInputRange Range;
    TChunkLineStarts Starts;
};

std::optional<TPassFailure> FindTableLines(std::vector<TWorker>& Workers, TPassInput& Input,
                                           TTableLines& Lines, TOutputEmptying* Emptying) {
    Lines.Header.CtrlZAt = Input.Source.Size;
    if (Input.Settings.SkipFirstLine) {
        Lines.Header = SkipHeaderLine(Workers[0], Input);
        if (Lines.Header.Failure) {
            return Lines.Header.Failure;
        }
    }
    if (!Input.Settings.SkipFirstLine && Input.Settings.Numbers != TNumberRule::Any) {
        // The first record widens its columns and makes none numeric or
        // text: the measuring pass must know where it ends.
        const THeaderLine First = SkipHeaderLine(Workers[0], Input);
        if (First.Failure) {
            return First.Failure;
        }
        Input.FirstRecordEnd = First.End;
    }
    Lines.Range = TInputRange{Lines.Header.End, std::min(Input.Source.Size, Lines.Header.CtrlZAt)};
    if (Input.Settings.QuotedValues) {
        Lines.Starts = FindChunkLineStarts(Workers, Input, Lines.Range, Emptying);
        if (Lines.Starts.Failure) {
            return Lines.Starts.Failure;
        }
        Lines.Range = Lines.Starts.Range;
        Input.ChunkLineStarts = Lines.Starts.LineStarts;
    }
    return std::nullopt;
}

// The line of a quoted value left open, read on the calling thread.
std::optional<TPassFailure> CountOpenQuoteLine(TWorker& Worker, TConversionOutcome& Outcome) {
    if (Outcome.OpenQuoteAt == NoPosition) {
        return std::nullopt;
    }
    try {
        Outcome.OpenQuoteLine = CountLineNumber(Worker.Scanner, Outcome.OpenQuoteAt);
    } catch (const TIoFailure& Failure) {
        return TPassFailure{Failure.Code, false};
    }
    return std::nullopt;
}
} // namespace

TConversionOutcome ConvertSource(const TByteSource& Source, const TOutputSink& Sink,
                                 const TConversionSettings& Settings,
                                 const platform::TFileFacts* Facts, TOutputEmptying* Emptying,
                                 const std::function<void()>& BetweenPasses) {
    TPassInput Input{Source, Settings, UsableBlockStep(Settings.Step)};
    std::vector<TWorker> Workers(std::max(1u, Settings.Threads));
    Workers[0].Draws = true;
    // The calling thread takes all it needs for both passes before any other
    // thread takes anything: what the others take then can only leave them
    // out, never the calling thread.
    if (!AcquireForMeasuring(Workers[0], Input, Source.Size) ||
        !ReserveFormatter(Workers[0].Formatter, Settings.OutputBufferSize)) {
        return Failed(TPassFailure{TextResult::Ok, true});
    }
    TTableLines Lines;
    if (const auto Failure = FindTableLines(Workers, Input, Lines, Emptying)) {
        return Failed(*Failure);
    }
    TMeasured Measured = AnalyseColumns(Workers, Input, Lines.Range, Emptying);
    if (Measured.Failure) {
        return Failed(*Measured.Failure);
    }
    if (BetweenPasses) {
        BetweenPasses();
    }
    if (!SameFacts(Source, Facts)) {
        return Changed();
    }
    if (Emptying != nullptr) {
        const TextResult Emptied = ReachEmptying(*Emptying, TEmptyingMoment::Ending);
        if (Emptied != TextResult::Ok) {
            return Failed(TPassFailure{Emptied, false});
        }
    }
    TConversionOutcome Outcome;
    Outcome.Records = Lines.Header.Records + Measured.Records;
    Outcome.OpenQuoteAt = Lines.Header.OpenQuoteAt != NoPosition ? Lines.Header.OpenQuoteAt
                                                                 : Lines.Starts.OpenQuoteAt;
    if (!Measured.Columns.empty()) {
        if (const auto Failure = WriteMeasured(Workers, Input, Measured, Sink)) {
            return Failed(*Failure);
        }
        if (!SameFacts(Source, Facts)) {
            return Changed();
        }
    }
    if (const auto Failure = CountOpenQuoteLine(Workers[0], Outcome)) {
        return Failed(*Failure);
    }
    return Outcome;
}

namespace {
// The run reaches Moment on the calling thread; a failed emptying there
// ends the run.
void EmptyOrReport(TOutputEmptying& Emptying, TEmptyingMoment Moment) {
    const TextResult Emptied = ReachEmptying(Emptying, Moment);
    if (Emptied != TextResult::Ok) {
        ReportFailure(Emptied);
    }
}
} // namespace

void OpenConversion(TConversionFiles& Files, TextStream& InFile, TextStream& OutFile,
                    std::string_view TemporaryFolder) {
    Files.InFile = &InFile;
    Files.OutFile = &OutFile;
    const TextResult Asked = PrepareEmptying(Files.Emptying, OutFile.Handle);
    if (Asked != TextResult::Ok) {
        ReportFailure(Asked);
    }
    const TextResult Code = platform::QueryFileFacts(InFile.Handle, Files.Facts);
    if (Code != TextResult::Ok) {
        (void)ReachEmptying(Files.Emptying, TEmptyingMoment::Ending);
        ReportFailure(Code);
    }
    // An input read once is copied as it comes, and both passes read the
    // copy. No one else can reach the copy, so it cannot change between
    // the passes and is not checked again. The copy may want the room that
    // the old output gives back.
    Files.ReadOnce = !Files.Facts.IsRegular || Files.Facts.Size == 0;
    Files.Emptying.ReadOnce = Files.ReadOnce;
    EmptyOrReport(Files.Emptying, TEmptyingMoment::InputOpened);
    if (Files.ReadOnce) {
        Files.Source = CopyInput(InFile, Files.Copy, TemporaryFolder);
    } else {
        Files.Source = FileSource(InFile.Handle, Files.Facts.Size);
    }
}

std::uint64_t ConvertFiles(TConversionFiles& Files, const TConversionSettings& Settings,
                           const std::function<void()>& BetweenPasses) {
    TConversionSettings Chosen = Settings;
    if (Chosen.Threads == 0) {
        Chosen.Threads = DefaultThreadCount(Files.Source.Size);
        Chosen.CappedWriters = true;
    }
    Files.Emptying.Threads = Chosen.Threads;
    EmptyOrReport(Files.Emptying, TEmptyingMoment::ThreadsChosen);
    const TConversionOutcome Outcome =
        ConvertSource(Files.Source, TFileSink{Files.OutFile->Handle}, Chosen,
                      Files.ReadOnce ? nullptr : &Files.Facts, &Files.Emptying, BetweenPasses);
    // A run that fails leaves the output empty, never what it held before.
    const TextResult Emptied = ReachEmptying(Files.Emptying, TEmptyingMoment::Ending);
    if (Outcome.OutOfMemory) {
        ReportOutOfMemory();
    }
    if (Outcome.FailureCode != TextResult::Ok) {
        ReportFailure(Outcome.FailureCode);
    }
    if (Emptied != TextResult::Ok) {
        ReportFailure(Emptied);
    }
    CloseStream(*Files.InFile);
    CloseStream(*Files.OutFile);
    if (Outcome.OpenQuoteAt != NoPosition) {
        TextStream& Error = StandardError();
        WriteText(Error, OpenQuoteWarning(Outcome.OpenQuoteAt, Outcome.OpenQuoteLine));
        EndLine(Error);
    }
    return Outcome.Records;
}

std::uint64_t ConvertStreams(TextStream& InFile, TextStream& OutFile,
                             const TConversionSettings& Settings) {
    TConversionFiles Files;
    OpenConversion(Files, InFile, OutFile);
    return ConvertFiles(Files, Settings);
}
} // namespace kolvanta
