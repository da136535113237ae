// How many threads convert an input: the processors the process may use,
// at most ThreadCap, one for a small input, or what KOLVANTA_THREADS says.
#pragma once
#include "run/Settings.h"

#include <cstdint>

namespace kolvanta {
// Beyond this many threads the output file, written by one thread at a
// time, is the bound and more threads only wait.
inline constexpr unsigned ThreadCap = 8;
// An input smaller than this is converted on one thread.
inline constexpr std::uint64_t SmallInput = std::uint64_t{1} << 20;

// Threads for an input of Size bytes when the environment does not say:
// the processors the process may use, at most ThreadCap, and 1 for a small
// input.
unsigned DefaultThreadCount(std::uint64_t Size);

// Threads for an input of Size bytes: KOLVANTA_THREADS when it holds a
// count from 1 to MaxThreadSetting, otherwise DefaultThreadCount, after a
// warning when the variable is set but holds no such count.
unsigned ChooseThreadCount(std::uint64_t Size);
} // namespace kolvanta
