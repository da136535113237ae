#include "run/OutputEmptying.h"

#include <system_error>

namespace kolvanta {
TOutputEmptying::~TOutputEmptying() {
    (void)FinishEmptying(*this);
}

void StartEmptying(TOutputEmptying& Emptying, platform::THandle Handle, bool Beside) {
    platform::TFileFacts Facts;
    // A pipe, a terminal or a device has nothing to cut; neither has an
    // empty file.
    if (platform::QueryFileFacts(Handle, Facts) != platform::TextResult::Ok || !Facts.IsRegular ||
        Facts.Size == 0) {
        return;
    }
    if (Beside) {
        try {
            Emptying.Cutter =
                std::thread([&Emptying, Handle] { Emptying.Result = platform::EmptyFile(Handle); });
            Emptying.Pending = true;
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the cut is made here.
        }
    }
    Emptying.Result = platform::EmptyFile(Handle);
}

platform::TextResult FinishEmptying(TOutputEmptying& Emptying) {
    if (Emptying.Pending) {
        Emptying.Cutter.join();
        Emptying.Pending = false;
    }
    return Emptying.Result;
}
} // namespace kolvanta
