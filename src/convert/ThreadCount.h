// How many threads convert an input when the run does not say, and how many
// of them the writing pass keeps.
//
// The measuring pass gains from more threads: each reads and measures
// chunks of its own and none waits for another. So the default is the
// processors the process may use, at most ThreadCap, one for a small input,
// and at most one for every ChunksPerThread chunks, as a thread started for
// a single chunk costs more than it saves.
//
// The writing pass has one output, which the threads reach a chunk at a
// time and in input order. Writing a chunk's lines takes 0.4 to 0.9 times
// as long as formatting them (one thread, the benchmark files), so from
// three or four threads on the output is always busy: another thread only
// waits for its turn, and the write slows down beside the threads that
// format meanwhile. (A change of turn wakes only the thread whose chunk
// comes next; even so eight writing threads stayed slower than four on
// every benchmark file.) So under the default count the writing pass runs
// on at most WritingThreadCap threads. A count the user sets runs both
// passes on all of its threads.
#pragma once
#include <cstdint>

namespace kolvanta {
// The most threads the default count takes.
inline constexpr unsigned ThreadCap = 8;
// An input smaller than this is converted on one thread.
inline constexpr std::uint64_t SmallInput = std::uint64_t{1} << 20;
// The default count gives every thread at least this many chunks of
// DefaultChunkSize bytes: on a 2 MB file (8 chunks) three threads were
// faster than eight.
inline constexpr std::uint64_t ChunksPerThread = 2;
// The most threads the writing pass runs on under the default count. On
// every benchmark file (2 MB to 1 GB, two to 400 columns, quoted and
// non-ASCII values) eight threads on both passes were slower than the
// fastest count of three to five; eight measuring and four writing were
// within the spread of the fastest count.
inline constexpr unsigned WritingThreadCap = 4;

// Threads for an input of Size bytes on Processors processors: at most
// ThreadCap and one every ChunksPerThread chunks, at least 1, and 1 for a
// small input.
unsigned ThreadsForProcessors(std::uint64_t Size, unsigned Processors);
// The same for the processors the process may use.
unsigned DefaultThreadCount(std::uint64_t Size);

// The threads of Threads that run the writing pass under the default
// count: at most WritingThreadCap, at least 1.
unsigned WritingThreadCount(unsigned Threads);
} // namespace kolvanta
