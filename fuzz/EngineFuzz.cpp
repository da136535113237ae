// The conversion engine against the table model it replaced, and against
// itself: every input goes through the stored path (read once, then both
// passes over memory) and the two-pass path over the file with one and with
// several threads, tiny chunks, windows and output buffers, so that every
// boundary a chunk, a window or a buffer can cut falls somewhere. All must
// give the same bytes and the same record count as reading the whole table
// into memory, analysing it and writing it.
//
// Input layout: separator byte, option byte, sizes byte, then the file.
#include "FuzzSupport.h"
#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "run/CommandLine.h"
#include "run/FileOpening.h"
#include "run/RunState.h"
#include "run/TableConversion.h"
#include "table/BlankTrimmer.h"
#include "table/LineScanner.h"
#include "table/RecordReader.h"
#include "textfile/ByteSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {
using kolvanta::fuzz::CheckProperty;

struct TExpected {
    std::int64_t Records = 0;
    std::string Output;
};

// The table model: every record stored, then analysed, then written.
TExpected ConvertThroughTable(const std::string& InBase, const std::string& OutBase, char Separator,
                              bool Skip) {
    kolvanta::TArguments Arguments = {InBase, OutBase, std::string("-S:") + Separator};
    if (Skip) {
        Arguments.push_back("-N");
    }
    auto Run = std::make_unique<kolvanta::TRunState>();
    CheckProperty(kolvanta::ParseCommandLine(*Run, Arguments) == kolvanta::TUserError::None,
                  "the arguments are valid");
    CheckProperty(kolvanta::OpenFiles(*Run) == kolvanta::TUserError::None, "both files open");
    kolvanta::ReadRecords(Run->InFile, Run->Separator, Run->SkipFirstLine, Run->Table,
                          Run->RecordCount);
    kolvanta::AnalyseColumns(Run->Table, Run->Descriptions);
    kolvanta::WriteAlignedTable(Run->OutFile, Run->Table, Run->Descriptions);
    return {Run->RecordCount, kolvanta::fuzz::ReadWholeFile(OutBase + ".txt")};
}

void CheckSame(const TExpected& Expected, const kolvanta::TConversionOutcome& Outcome,
               const std::string& Output, const char* Path) {
    CheckProperty(Outcome.FailureCode == kolvanta::TextResult::Ok && !Outcome.OutOfMemory, Path);
    CheckProperty(static_cast<std::int64_t>(Outcome.Records) == Expected.Records, Path);
    CheckProperty(Output == Expected.Output, Path);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 3) {
        return 0;
    }
    const std::string_view Input = kolvanta::fuzz::ViewBytes(Data + 3, Size - 3);
    const std::string InBase = kolvanta::fuzz::ScratchFile("engine-input");
    const std::string OutBase = kolvanta::fuzz::ScratchFile("engine-output");
    kolvanta::fuzz::WriteWholeFile(InBase + ".csv", Input);
    // Any byte but NUL; a letter reaches the run as a capital, as the command
    // line gives it. A byte of a long blank makes the run read the whole
    // table instead, which is the model itself.
    char Separator = static_cast<char>(Data[0] % 255 + 1);
    if (Separator >= 'a' && Separator <= 'z') {
        Separator = static_cast<char>(Separator - 'a' + 'A');
    }
    if (kolvanta::IsByteOfLongBlank(Separator)) {
        return 0;
    }
    const bool Skip = (Data[1] & 1) != 0;
    const TExpected Expected = ConvertThroughTable(InBase, OutBase, Separator, Skip);

    kolvanta::TConversionSettings Settings;
    Settings.Separator = Separator;
    Settings.SkipFirstLine = Skip;

    // Stored: read once through the stream, as a pipe would be.
    {
        kolvanta::TextStream In;
        CheckProperty(kolvanta::OpenForReading(In, InBase + ".csv") == kolvanta::TextResult::Ok,
                      "the input opens");
        kolvanta::TStoredInput Stored;
        kolvanta::StoreStream(In, Stored);
        kolvanta::CloseStream(In);
        std::string Output;
        kolvanta::TOutputTarget Target;
        Target.Memory = &Output;
        Settings.Threads = 1;
        const kolvanta::TConversionOutcome Outcome =
            kolvanta::ConvertSource(kolvanta::StoredSource(Stored), Target, Settings, nullptr);
        CheckSame(Expected, Outcome, Output, "the stored path gives the table's bytes");
    }
    if (Input.empty()) {
        return 0;
    }
    // Two passes over the file: default sizes on one thread, then tiny
    // chunks, windows and buffers on one and on several threads.
    const unsigned Sizes = Data[2];
    kolvanta::TextStream In;
    CheckProperty(kolvanta::OpenForReading(In, InBase + ".csv") == kolvanta::TextResult::Ok,
                  "the input opens");
    const kolvanta::TByteSource Source = kolvanta::FileSource(In.Handle, Input.size());
    for (int Round = 0; Round < 3; ++Round) {
        kolvanta::TConversionSettings Trial = Settings;
        if (Round > 0) {
            Trial.ChunkSize = 1 + Sizes % 16;
            Trial.WindowSize = kolvanta::SmallestWindow + (Sizes >> 4) % 8;
            Trial.OutputBufferSize = 2 + (Sizes >> 2) % 16;
        }
        Trial.Threads = Round == 2 ? 2 + (Data[1] >> 1) % 3 : 1;
        std::string Output;
        kolvanta::TOutputTarget Target;
        Target.Memory = &Output;
        const kolvanta::TConversionOutcome Outcome =
            kolvanta::ConvertSource(Source, Target, Trial, nullptr);
        CheckSame(Expected, Outcome, Output, "the two passes give the table's bytes");
    }
    kolvanta::CloseStream(In);
    return 0;
}
