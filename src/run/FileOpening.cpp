#include "run/FileOpening.h"

#include "platform/Platform.h"

namespace kolvanta {
TUserError OpenFiles(TRunState& Run) {
    if (!platform::FileExists(Run.InName)) {
        return TUserError::InputNotFound;
    }
    if (OpenForReading(Run.InFile, Run.InName) != TextResult::Ok) {
        return TUserError::CannotOpenInput;
    }
    // Creating the output over the input would destroy the data before it
    // is read.
    if (platform::SameFile(Run.InName, Run.OutName)) {
        return TUserError::CannotOpenOutput;
    }
    // What an existing output holds is cut when the conversion starts.
    if (OpenForReplacing(Run.OutFile, Run.OutName) != TextResult::Ok) {
        return TUserError::CannotOpenOutput;
    }
    return TUserError::None;
}
} // namespace kolvanta
