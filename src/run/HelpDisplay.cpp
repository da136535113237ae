#include "run/HelpDisplay.h"

#include "platform/Platform.h"
#include "textfile/TextStream.h"

namespace kolvanta {
namespace {
// Opens the help file of the current directory or, when there is none, the
// installed one. A help.txt that is there but cannot be read is reported as
// it is, not passed over; with neither file the report says "File not
// found", as the current directory's answer does.
void OpenHelpFile(TextStream& HelpFile) {
    const TextResult Result = OpenForReading(HelpFile, HelpFileName);
    if (Result == TextResult::FileNotFound) {
        const std::string Installed = InstalledHelpFileName();
        if (!Installed.empty() && OpenForReading(HelpFile, Installed) == TextResult::Ok) {
            return;
        }
    }
    CheckOpenResult(Result);
}
} // namespace

std::string InstalledHelpFileName() {
    std::string Directory = platform::InstalledDocumentDirectory();
    if (!Directory.empty()) {
        Directory += '/';
        Directory += HelpFileName;
    }
    return Directory;
}

void ShowHelp() {
    TextStream HelpFile;
    OpenHelpFile(HelpFile);
    std::string Spill;
    while (!AtEnd(HelpFile)) {
        WriteText(StandardOutput(), ReadLine(HelpFile, Spill));
        EndLine(StandardOutput());
    }
    EndLine(StandardOutput());
    CloseStream(HelpFile);
}
} // namespace kolvanta
