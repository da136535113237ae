#include "run/FileOpening.h"

#include "platform/Platform.h"

namespace kolvanta {
std::int32_t OpenFiles(TRunState& Run) {
    if (!platform::FileExists(Run.InName)) {
        return 5;
    }
    if (OpenForReading(Run.InFile, Run.InName) != TextResult::Ok) {
        return 3;
    }
    // Creating the output over the input would destroy the data before it
    // is read.
    if (platform::SameFile(Run.InName, Run.OutName)) {
        return 4;
    }
    if (CreateForWriting(Run.OutFile, Run.OutName) != TextResult::Ok) {
        return 4;
    }
    return 0;
}
} // namespace kolvanta
