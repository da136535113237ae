// The command line and the file names: whether the run asks for help, the
// checks of the arguments and options and the two names derived from them.
// Every failure comes back as an error code for the run; nothing is printed
// here.
#pragma once
#include "platform/Platform.h"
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

// Sets InName and OutName from the input and output arguments: ".csv" and
// ".txt" appended, "*" taking the input's file name, and an output name
// without a path of its own placed in the input's directory. The system's
// rule for names is handed in, so that either rule works anywhere.
void DeriveFileNames(TRunState& Run, std::string_view Input, std::string_view Output,
                     const platform::TNameRule& Rule);

// The bytes after the last of the delimiters; the whole path when it holds
// none.
std::string_view FileNamePart(std::string_view Path, std::string_view Delimiters);

// The bytes up to and including the last of the delimiters; empty when the
// path holds none.
std::string_view DirectoryPart(std::string_view Path, std::string_view Delimiters);
} // namespace kolvanta
