// The help display: copies the lines of the help file to standard output,
// then one empty line. The help file in the current directory comes first;
// without one there, the copy installed with the program is shown.
#pragma once
#include <string>

namespace kolvanta {
inline constexpr char HelpFileName[] = "help.txt";

// The installed help file: help.txt in the program's document directory,
// or an empty name when the program cannot tell where it lies.
std::string InstalledHelpFileName();

// A help file that is missing in both places or cannot be read ends the run
// with the failure report.
void ShowHelp();
} // namespace kolvanta
