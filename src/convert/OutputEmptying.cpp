/*
 * Cuts the old output to nothing at most once per run: PrepareEmptying clears the claim flag when
 * there are bytes to cut, and whichever thread first reaches a due moment takes the claim and
 * empties the file.
 */
#include "convert/OutputEmptying.h"

namespace kolvanta {
bool EmptyingDue(TEmptyingMoment Moment, const TEmptyingRun& Run) {
    switch (Moment) {
    case TEmptyingMoment::InputOpened:
        return Run.ReadOnce;
    case TEmptyingMoment::ThreadsChosen:
        return Run.Threads <= 1;
    case TEmptyingMoment::HelperStarts:
        return true;
    case TEmptyingMoment::HelpersStarted:
        return Run.Helpers == 0;
    case TEmptyingMoment::Ending:
        return true;
    }
    return true;
}

platform::TextResult PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle) {
    Emptying.Handle = Handle;
    platform::TFileFacts Facts;
    const platform::TextResult Asked = platform::QueryFileFacts(Handle, Facts);
    // A failed query also leaves the claim set, so no later moment cuts a file whose facts are
    // unknown.
    Emptying.Claimed.store(Asked != platform::TextResult::Ok || !Facts.IsRegular ||
                           Facts.Size == 0);
    return Asked;
}

platform::TextResult ReachEmptying(TOutputEmptying& Emptying, TEmptyingMoment Moment,
                                   std::size_t Helpers) {
    const TEmptyingRun Run{Emptying.ReadOnce, Emptying.Threads, Helpers};
    // The rule is tested before the exchange, so a moment that is not due leaves the claim for a
    // later one.
    if (EmptyingDue(Moment, Run) && !Emptying.Claimed.exchange(true)) {
        Emptying.Result = platform::EmptyFile(Emptying.Handle);
        return Emptying.Result;
    }
    // Another thread may be emptying still, but not at the end.
    return Moment == TEmptyingMoment::Ending ? Emptying.Result : platform::TextResult::Ok;
}
} // namespace kolvanta
