// The state of one run: its settings, its counter and the two files of a
// conversion. Written by the command line and the conversion, only read
// afterwards.
#pragma once
#include "run/UserError.h"
#include "textfile/TextStream.h"

#include <cstdint>
#include <string>

namespace kolvanta {
struct TRunState {
    // None, or the first user error of the run.
    TUserError ErrorCode = TUserError::None;
    // Non-empty input lines read, a first line left out under -N included.
    std::int64_t RecordCount = 0;

    std::string InName;
    std::string OutName;
    char Separator = ';';
    bool SkipFirstLine = false;

    TextStream InFile;
    TextStream OutFile;
};
} // namespace kolvanta
