// What an existing output file held before the run, and when it is cut to
// nothing. The output is opened without cutting it: on a file system that
// gives a large file's blocks back one by one, and drops its cached pages,
// cutting hundreds of megabytes takes tens of milliseconds, which need not
// wait in front of the work. So the emptying is due once, at the first of
// the run's moments that EmptyingDue names, whoever reaches it:
//   - the calling thread once the input is open, when it is read once: the
//     copy may want the room the old output gives back;
//   - the calling thread once the threads are chosen, when only one runs;
//   - the first helper thread of the run's first threaded step (with quoted
//     values kept, the step that finds the chunks' first lines; else the
//     measuring pass) as it starts, while the others work;
//   - the calling thread once a step's helpers are started, when none could
//     be;
//   - the calling thread before the writing pass, and at every end of the
//     run, earlier ones included: these wait for the emptying's result.
// A run that ends early so still leaves the output empty, as if it had been
// emptied on opening; and a stop that comes first empties it itself.
#pragma once
#include "platform/Platform.h"

#include <atomic>
#include <cstddef>

namespace kolvanta {
enum class TEmptyingMoment {
    InputOpened,
    ThreadsChosen,
    HelperStarts,
    HelpersStarted,
    Ending,
};

// What the emptying's moment depends on.
struct TEmptyingRun {
    bool ReadOnce = false;
    // The threads chosen; 0 while they are not.
    unsigned Threads = 0;
    // The helpers a step started besides the calling thread.
    std::size_t Helpers = 0;
};

// The one rule: whether the emptying is due at Moment of a run so made.
bool EmptyingDue(TEmptyingMoment Moment, const TEmptyingRun& Run);

struct TOutputEmptying {
    platform::THandle Handle = platform::NoHandle;
    bool ReadOnce = false;
    unsigned Threads = 0;
    // Set once a thread has taken the emptying on (or nothing is to empty).
    std::atomic<bool> Claimed{true};
    platform::TextResult Result = platform::TextResult::Ok;
};

// Readies the emptying of the file behind Handle if it is a regular file
// that holds bytes; a pipe, a terminal, a device or an empty file has
// nothing to empty. Ok, or the result code of asking the file what it is:
// an output that cannot say may hold anything, and is not written over.
platform::TextResult PrepareEmptying(TOutputEmptying& Emptying, platform::THandle Handle);

// The run reaches Moment on the calling thread (Helpers: the helpers a
// step started): empties the file there when the emptying is due and no
// thread has taken it on. Gives Ok, or the result code of the emptying
// made here; at Ending, once every thread that may have taken the emptying
// on has stopped, the result of the emptying, whoever made it.
platform::TextResult ReachEmptying(TOutputEmptying& Emptying, TEmptyingMoment Moment,
                                   std::size_t Helpers = 0);
} // namespace kolvanta
