// Cuts what an existing output file holds before the conversion writes it.
// The output is opened without cutting it: on a file system that gives a
// large file's blocks back one by one, and drops its cached pages, cutting
// hundreds of megabytes takes tens of milliseconds. With more than one
// thread, the first thread of the measuring pass besides the calling one
// makes the cut before it takes its chunks, so that the others measure
// meanwhile; with one, the calling thread makes it first, alone as always. The
// writing pass starts only once the file is empty, and a run that ends
// earlier still leaves it empty, as if it had been emptied on opening.
#pragma once
#include "platform/Platform.h"

#include <atomic>

namespace kolvanta {
struct TOutputEmptying {
    platform::THandle Handle = platform::NoHandle;
    // Set once a thread has taken the cut on (or there is nothing to cut).
    std::atomic<bool> Claimed{true};
    platform::TextResult Result = platform::TextResult::Ok;
};

// Readies the cut of the file behind Handle if it is a regular file that
// holds bytes; otherwise there is nothing to cut.
void PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle);

// Makes the cut unless another thread has taken it on.
void ClaimEmptying(TOutputEmptying& Emptying);

// Makes the cut if no thread has taken it on, and gives its result: Ok, or
// the result code of the cut. Only once every thread that may have taken
// it on has stopped.
platform::TextResult FinishEmptying(TOutputEmptying& Emptying);
} // namespace kolvanta
