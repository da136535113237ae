// How many threads convert an input: the processors the process may use,
// at most ThreadCap, one for a small input, or what KOLVANTA_THREADS says.
#pragma once
#include <cstdint>

namespace kolvanta {
// Beyond this many threads the output file, written by one thread at a
// time, is the bound and more threads only wait.
inline constexpr unsigned ThreadCap = 8;
// The most threads KOLVANTA_THREADS may ask for: a larger number is taken
// as this one, so that a mistyped setting cannot exhaust the system.
inline constexpr unsigned MaxThreadSetting = 1024;
// An input smaller than this is converted on one thread.
inline constexpr std::uint64_t SmallInput = std::uint64_t{1} << 20;

// Threads for an input of Size bytes: KOLVANTA_THREADS when it holds a
// positive number, otherwise the processors the process may use, at most
// ThreadCap, and 1 for a small input.
unsigned ChooseThreadCount(std::uint64_t Size);
} // namespace kolvanta
