#include "run/ProgramRun.h"

#include "output/AlignedWriter.h"
#include "output/ColumnAnalysis.h"
#include "run/FileOpening.h"
#include "run/HelpDisplay.h"
#include "run/TableConversion.h"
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
    // The streaming scan relies on no blank character spanning a separator,
    // which holds for every separator below 0x80. Only a malformed argument
    // byte gives a higher one; such a run reads the whole table first.
    if (static_cast<unsigned char>(Run.Separator) >= 0x80) {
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
