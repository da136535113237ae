// The help display: copies the lines of the help file to standard output,
// then one empty line. The help file in the current directory comes first;
// without one there, the copy installed with the program is shown.
#pragma once
#include <string>
#include <vector>

namespace kolvanta {
inline constexpr char HelpFileName[] = "help.txt";
// Where an installed help file lies, relative to the program's directory,
// in the order they are tried: the data folder of a prefix (bin/ and
// share/kolvanta/ side by side), then the program's own folder, as on
// Windows, where the program and its help text lie together.
inline constexpr const char* InstalledHelpFolders[] = {"/../share/kolvanta/", "/"};

// The installed help files to try, in order; none when the program cannot
// tell its own directory.
std::vector<std::string> InstalledHelpFileNames();

// A help file that is missing in the current directory and in every
// installed place, or that cannot be read, ends the run with the failure
// report.
void ShowHelp();
} // namespace kolvanta
