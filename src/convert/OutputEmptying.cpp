#include "convert/OutputEmptying.h"

namespace kolvanta {
void PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle) {
    Emptying.Handle = Handle;
    platform::TFileFacts Facts;
    // A pipe, a terminal or a device has nothing to cut; neither has an
    // empty file.
    const bool Holds = platform::QueryFileFacts(Handle, Facts) == platform::TextResult::Ok &&
                       Facts.IsRegular && Facts.Size > 0;
    Emptying.Claimed.store(!Holds);
}

void ClaimEmptying(TOutputEmptying& Emptying) {
    if (!Emptying.Claimed.exchange(true)) {
        Emptying.Result = platform::EmptyFile(Emptying.Handle);
    }
}

platform::TextResult FinishEmptying(TOutputEmptying& Emptying) {
    ClaimEmptying(Emptying);
    return Emptying.Result;
}
} // namespace kolvanta
