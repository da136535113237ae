#include "run/HelpDisplay.h"

#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <string_view>
#include <utility>

namespace kolvanta {
namespace {
// Opens the help file of the current directory or, when there is none, the
// first installed one that opens. A help.txt in the current directory that
// is there but cannot be read is reported as it is, not passed over; with
// no file anywhere the report says "File not found", as the current
// directory's answer does.
void OpenHelpFile(TextStream& HelpFile) {
    const TextResult Result = OpenForReading(HelpFile, HelpFileName);
    if (Result == TextResult::FileNotFound) {
        for (const std::string& Installed : InstalledHelpFileNames()) {
            if (OpenForReading(HelpFile, Installed) == TextResult::Ok) {
                return;
            }
        }
    }
    CheckOpenResult(Result);
}
} // namespace

std::vector<std::string> InstalledHelpFileNames() {
    const std::string Directory = platform::ExecutableDirectory();
    std::vector<std::string> Names;
    if (Directory.empty()) {
        return Names;
    }
    // The program in the root directory has "/" as its directory, which
    // must not be doubled.
    const std::string_view Base = Directory.back() == '/'
                                      ? std::string_view(Directory).substr(0, Directory.size() - 1)
                                      : std::string_view(Directory);
    for (const char* Folder : InstalledHelpFolders) {
        std::string Name(Base);
        Name += Folder;
        Name += HelpFileName;
        Names.push_back(std::move(Name));
    }
    return Names;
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
