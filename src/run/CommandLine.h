// The command line and the file names: whether the run asks for help, the
// checks of the arguments and options and the two names derived from them.
// Every failure comes back as an error code for the run; nothing is printed
// here.
#pragma once
#include "run/RunState.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
using TArguments = std::vector<std::string>;

// True for exactly one argument that reads "-H" in any case.
bool IsHelpRequest(const TArguments& Arguments);

// Checks the arguments and sets the names, the separator and the -N flag.
// Returns None, InvalidParameterCount or InvalidParameters (an option
// rejected or given twice).
TUserError ParseCommandLine(TRunState& Run, const TArguments& Arguments);

// ASCII letters to capitals; every other byte stays, so the length does too.
std::string UpperCaseAscii(std::string_view Text);

// The bytes after the last slash, backslash or colon.
std::string_view FileNamePart(std::string_view Path);

// The bytes up to and including the last slash, backslash or colon.
std::string_view DirectoryPart(std::string_view Path);
} // namespace kolvanta
