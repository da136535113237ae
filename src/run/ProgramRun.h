// The run from start to end: the banner, the help request or the conversion
// phases in their fixed order, and the one result line with the exit status.
#pragma once
#include "run/CommandLine.h"
#include "run/RunState.h"

#include <string_view>

namespace kolvanta {
inline constexpr std::string_view ProgramVersion = "1.0";
inline constexpr std::string_view ReleaseDate = "September 2025";

void WriteBanner();

// Writes the error message or the success line, or nothing for a run that
// read no record.
void ReportResult(const TRunState& Run);

// Converts the open input into the open output and closes both, with the
// settings of the environment, read here once and handed down; their
// warnings are written as each choice is made.
void ConvertInput(TRunState& Run);

// Runs the program on the arguments from number 1 on and returns the exit
// status of a normal run. Failures end the process from the failure report.
// Run is a fresh run state: its defaults (no error, no record read, the
// semicolon, no -N) are the ones the run starts from.
int RunProgram(TRunState& Run, const TArguments& Arguments);
} // namespace kolvanta
