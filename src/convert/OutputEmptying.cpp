/*
 * Cuts the old output to nothing at most once: Claimed settles which thread does it, and Result
 * carries the outcome to the others.
 */
#include "convert/OutputEmptying.h"

namespace kolvanta {
platform::TextResult PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle) {
    Emptying.Handle = Handle;
    platform::TFileFacts Facts;
    const platform::TextResult Asked = platform::QueryFileFacts(Handle, Facts);
    // Claimed stays true where the query failed or no bytes are there, so later calls skip
    // EmptyFile.
    Emptying.Claimed.store(Asked != platform::TextResult::Ok || !Facts.IsRegular ||
                           Facts.Size == 0);
    return Asked;
}

platform::TextResult EmptyNow(TOutputEmptying& Emptying) {
    EmptyBesideMeasuring(Emptying);
    return Emptying.Result;
}

void EmptyBesideMeasuring(TOutputEmptying& Emptying) {
    // One caller gets false from the exchange; a later one returns without waiting for Result.
    if (!Emptying.Claimed.exchange(true)) {
        Emptying.Result = platform::EmptyFile(Emptying.Handle);
    }
}

platform::TextResult FinishEmptying(TOutputEmptying& Emptying) {
    return EmptyNow(Emptying);
}
} // namespace kolvanta
