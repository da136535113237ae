#include "convert/OutputEmptying.h"

namespace kolvanta {
void PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle) {
    Emptying.Handle = Handle;
    platform::TFileFacts Facts;
    const bool Holds = platform::QueryFileFacts(Handle, Facts) == platform::TextResult::Ok &&
                       Facts.IsRegular && Facts.Size > 0;
    Emptying.Claimed.store(!Holds);
}

platform::TextResult EmptyNow(TOutputEmptying& Emptying) {
    EmptyBesideMeasuring(Emptying);
    return Emptying.Result;
}

void EmptyBesideMeasuring(TOutputEmptying& Emptying) {
    if (!Emptying.Claimed.exchange(true)) {
        Emptying.Result = platform::EmptyFile(Emptying.Handle);
    }
}

platform::TextResult FinishEmptying(TOutputEmptying& Emptying) {
    return EmptyNow(Emptying);
}
} // namespace kolvanta
