#include "run/ProgramRun.h"

#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "run/FileOpening.h"
#include "run/HelpDisplay.h"
#include "run/TableConversion.h"
#include "table/BlankTrimmer.h"
#include "table/RecordReader.h"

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
    // The streaming scan relies on no blank character spanning a separator.
    // A separator byte that occurs inside a blank of two or three bytes
    // (such as A0, the end of the no-break space) could split one, so such
    // a run reads the whole table and trims every line before cutting it.
    if (IsByteOfLongBlank(Run.Separator)) {
        ReadRecords(Run.InFile, Run.Separator, Run.SkipFirstLine, Run.Table, Run.RecordCount);
        AnalyseColumns(Run.Table, Run.Descriptions);
        WriteAlignedTable(Run.OutFile, Run.Table, Run.Descriptions);
        return;
    }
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
