// The help display: copies the lines of the help file in the current
// directory to standard output, then one empty line.
#pragma once

namespace kolvanta {
// The help file is taken against the current directory, not the program's.
inline constexpr char HelpFileName[] = "help.txt";

// A help file that is missing or cannot be read ends the run with the
// failure report.
void ShowHelp();
} // namespace kolvanta
