// The settings the environment gives the program: how many threads convert
// a regular file (KOLVANTA_THREADS), whether the progress line may be drawn
// (KOLVANTA_PROGRESS) and whether the scans keep to the portable block step
// (KOLVANTA_CPU). A value that cannot be used is not passed over
// in silence: it costs one warning line on standard error, naming the
// variable and what is used instead, and the run goes on.
//
// This unit lives beside the console streams, not with the run, because the
// progress line of this layer asks it too.
#pragma once
#include <string_view>

namespace kolvanta {
// The most threads KOLVANTA_THREADS may ask for. Each thread holds its own
// window, column room and output buffer (about 1.4 MiB together), so at
// this count the fixed part of a conversion still stays within 64 MiB.
inline constexpr unsigned MaxThreadSetting = 32;

// A thread count as KOLVANTA_THREADS holds it: decimal digits only, no sign
// and no blank, from 1 to MaxThreadSetting. Anything else gives 0.
unsigned ParseThreadSetting(std::string_view Text);

enum class TProgressSetting { On, Off, Invalid };

// KOLVANTA_PROGRESS: "0" turns the progress line off, "1" leaves it on;
// anything else is invalid.
TProgressSetting ParseProgressSetting(std::string_view Text);

// The thread count KOLVANTA_THREADS asks for; Default when it is unset, and
// also, after a warning that names Default, when it holds no valid count.
unsigned ReadThreadSetting(unsigned Default);

// Whether KOLVANTA_PROGRESS lets the progress line be drawn: true when it
// is unset or 1, false when it is 0, true after a warning otherwise. Each
// call reads the variable again, so a caller asks once per run.
bool ReadProgressSetting();

// Whether KOLVANTA_CPU=baseline keeps the scans to the step that every
// processor of the build's target runs: false when it is unset, and after
// a warning when it holds anything else.
bool ReadBaselineSetting();
} // namespace kolvanta
