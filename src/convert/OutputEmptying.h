// What an existing output file held before the run, and when it is cut to
// nothing. The output is opened without cutting it: on a file system that
// gives a large file's blocks back one by one, and drops its cached pages,
// cutting hundreds of megabytes takes tens of milliseconds, which need not
// wait in front of the work. So the emptying is due once, and one of these
// makes it, whichever comes first:
//   - the calling thread, before an input read once is copied (the copy may
//     want the room it gives back) and before the measuring pass when one
//     thread converts (EmptyNow);
//   - the first helper thread of the measuring pass, before it takes its
//     chunks, while the others measure, or the calling thread before it
//     measures when no helper could start (EmptyBesideMeasuring);
//   - the calling thread before the writing pass, and at every end of the
//     run, which wait for it (FinishEmptying).
// A run that ends early so still leaves the output empty, as if it had been
// emptied on opening.
#pragma once
#include "platform/Platform.h"

#include <atomic>

namespace kolvanta {
struct TOutputEmptying {
    platform::THandle Handle = platform::NoHandle;
    // Set once a thread has taken the emptying on (or nothing is to empty).
    std::atomic<bool> Claimed{true};
    platform::TextResult Result = platform::TextResult::Ok;
};

// Readies the emptying of the file behind Handle if it is a regular file
// that holds bytes; a pipe, a terminal, a device or an empty file has
// nothing to empty. Ok, or the result code of asking the file what it is:
// an output that cannot say may hold anything, and is not written over.
platform::TextResult PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle);

// Empties the file on the calling thread unless a thread has taken it on,
// and gives the result: Ok, or the result code of the emptying.
platform::TextResult EmptyNow(TOutputEmptying& Emptying);

// A helper thread of the measuring pass, as it starts: the first one
// empties the file.
void EmptyBesideMeasuring(TOutputEmptying& Emptying);

// EmptyNow, once every thread that may have taken the emptying on has
// stopped: its result is then final.
platform::TextResult FinishEmptying(TOutputEmptying& Emptying);
} // namespace kolvanta
