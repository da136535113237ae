#include "run/HelpDisplay.h"

#include "textfile/TextStream.h"

#include <string>

namespace kolvanta {
void ShowHelp() {
    TextStream HelpFile;
    OpenForReadingChecked(HelpFile, HelpFileName);
    std::string Spill;
    while (!AtEnd(HelpFile)) {
        WriteText(StandardOutput(), ReadLine(HelpFile, Spill));
        EndLine(StandardOutput());
    }
    EndLine(StandardOutput());
    CloseStream(HelpFile);
}
} // namespace kolvanta
