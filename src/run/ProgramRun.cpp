#include "run/ProgramRun.h"

#include "console/ProgressLine.h"
#include "convert/TableConversion.h"
#include "run/FileOpening.h"
#include "run/HelpDisplay.h"

namespace kolvanta {
void WriteBanner() {
    TextStream& Out = StandardOutput();
    EndLine(Out);
    WriteText(Out, "kolvanta, version ");
    WriteText(Out, ProgramVersion);
    WriteText(Out, ", ");
    WriteText(Out, ReleaseDate);
    WriteText(Out, ".");
    EndLine(Out);
    EndLine(Out);
}

void ReportResult(const TRunState& Run) {
    TextStream& Out = StandardOutput();
    if (Run.ErrorCode != TUserError::None) {
        WriteText(Out, ErrorMessage(Run.ErrorCode));
        WriteChar(Out, '!');
        EndLine(Out);
    } else if (Run.RecordCount > 0) {
        WriteText(Out, "Successful conversion of ");
        WriteInteger(Out, Run.RecordCount);
        WriteText(Out, " records to text lines.");
        EndLine(Out);
    }
}

void ConvertInput(TRunState& Run) {
    // The progress line's second of grace counts from the work's start.
    StartProgress();
    TConversionSettings Settings;
    Settings.Separator = Run.Separator;
    Settings.SkipFirstLine = Run.SkipFirstLine;
    Run.RecordCount = static_cast<std::int64_t>(ConvertStreams(Run.InFile, Run.OutFile, Settings));
}

int RunProgram(TRunState& Run, const TArguments& Arguments) {
    WriteBanner();
    if (IsHelpRequest(Arguments)) {
        ShowHelp();
    } else {
        Run.ErrorCode = ParseCommandLine(Run, Arguments);
        if (Run.ErrorCode == TUserError::None) {
            Run.ErrorCode = OpenFiles(Run);
        }
        if (Run.ErrorCode == TUserError::None) {
            ConvertInput(Run);
        }
    }
    ReportResult(Run);
    return 0;
}
} // namespace kolvanta
