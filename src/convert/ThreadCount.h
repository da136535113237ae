// How many threads convert an input when the run does not say: the
// processors the process may use, at most ThreadCap, and one for a small
// input. A count the user sets is the run's to read and hand down.
#pragma once
#include <cstdint>

namespace kolvanta {
// Beyond this many threads the output file, written by one thread at a
// time, is the bound and more threads only wait.
inline constexpr unsigned ThreadCap = 8;
// An input smaller than this is converted on one thread.
inline constexpr std::uint64_t SmallInput = std::uint64_t{1} << 20;

// Threads for an input of Size bytes: the processors the process may use,
// at most ThreadCap, and 1 for a small input.
unsigned DefaultThreadCount(std::uint64_t Size);
} // namespace kolvanta
