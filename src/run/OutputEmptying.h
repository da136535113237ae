// Cuts what an existing output file holds before the conversion writes it.
// The output is opened without cutting it: on a file system that gives a
// large file's blocks back one by one, and drops its cached pages, cutting
// hundreds of megabytes takes tens of milliseconds, which pass here beside
// the measuring pass, on a thread of their own. The writing pass starts
// only once the file is empty, and a run that ends earlier still leaves it
// empty, as if it had been emptied on opening.
#pragma once
#include "platform/Platform.h"

#include <thread>

namespace kolvanta {
struct TOutputEmptying {
    std::thread Cutter;
    platform::TextResult Result = platform::TextResult::Ok;
    bool Pending = false;
    TOutputEmptying() = default;
    TOutputEmptying(const TOutputEmptying&) = delete;
    TOutputEmptying& operator=(const TOutputEmptying&) = delete;
    ~TOutputEmptying();
};

// Starts to empty the file behind Handle if it is a regular file that holds
// bytes: on a thread of its own when Beside is set and one can be had,
// otherwise here and now.
void StartEmptying(TOutputEmptying& Emptying, platform::THandle Handle, bool Beside);

// Waits until the file is empty; Ok, or the result code of the cut. May be
// called more than once.
platform::TextResult FinishEmptying(TOutputEmptying& Emptying);
} // namespace kolvanta
