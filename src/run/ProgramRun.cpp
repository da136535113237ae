/*
 * Carries one run from the banner to its result line, writing to the standard output stream. A
 * help request skips the parsing and the files. Otherwise parsing, opening and conversion follow
 * in that order, each entered only while ErrorCode is still None, so the first user error stops
 * the later phases and is the one reported.
 */
#include "run/ProgramRun.h"

#include "console/ProgressLine.h"
#include "convert/TableConversion.h"
#include "run/FileOpening.h"
#include "run/HelpDisplay.h"
#include "run/Settings.h"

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

// A user error keeps ConvertInput from running, so RecordCount is still 0 whenever an error
// message is written.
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
    const TEnvironmentSettings Environment = ReadEnvironmentSettings();
    // The progress line's second of grace counts from the work's start.
    StartProgress(AllowProgress(Environment));
    TConversionFiles Files;
    OpenConversion(Files, Run.InFile, Run.OutFile, ChooseTemporaryFolder(Environment));
    TConversionSettings Settings;
    Settings.Separator = Run.Separator;
    Settings.SkipFirstLine = Run.SkipFirstLine;
    // Only now is the size of an input read once known: it has been copied.
    Settings.Threads = ChooseThreadCount(Environment, Files.Source.Size);
    // Threads is 0 when the variable is unset or was rejected, so the flag is set for a default
    // count and clear for one the user gave, such as 4.
    Settings.CappedWriters = Environment.Threads == 0;
    Settings.Step = ChooseBlockStep(Environment);
    Settings.QuotedValues = ChooseQuotedValues(Environment);
    Settings.Widths = ChooseWidthRule(Environment);
    Settings.Numbers = ChooseNumberRule(Environment);
    Settings.Comment = ChooseCommentByte(Environment);
    Run.RecordCount = static_cast<std::int64_t>(ConvertFiles(Files, Settings));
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
    // Reached after the help too: the fresh state then holds no error and no records, so nothing
    // is added.
    ReportResult(Run);
    return 0;
}
} // namespace kolvanta
