#include "run/ProgramRun.h"

#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "run/FileOpening.h"
#include "run/HelpDisplay.h"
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
            ReadRecords(Run.InFile, Run.Separator, Run.SkipFirstLine, Run.Table, Run.RecordCount);
            AnalyseColumns(Run.Table, Run.Descriptions);
            WriteAlignedTable(Run.OutFile, Run.Table, Run.Descriptions);
        }
    }
    ReportResult(Run);
    return 0;
}
} // namespace kolvanta
