// The conversion of an input into the aligned table, in two passes over the
// input: the first measures (the records, the largest value count, every
// column's width and type, where a Ctrl-Z ends the input), the second reads
// it again and writes the lines. Neither holds more than a window of input
// and a buffer of output per thread, whatever the input's size.
//
// A regular file of known size is read at offsets by several threads: the
// input is cut into chunks, which the threads take in turn from a shared
// counter; a chunk owns the lines that start in it. Every output line has
// the same length, and the chunks' output reaches the file in input order.
// An input that cannot be read twice (a pipe, a device, a file whose size
// reads as 0) is first copied as it comes into a temporary file, which the
// same two passes then read as a regular file, on as many threads.
#pragma once
#include "bytes/ByteSource.h"
#include "convert/BlockStepChoice.h"
#include "convert/OutputEmptying.h"
#include "convert/ThreadCount.h"
#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kolvanta {
inline constexpr std::size_t DefaultChunkSize = std::size_t{256} << 10;
// A window holds its chunk and this much more, so that the line that runs
// past the chunk's end usually needs no second read.
inline constexpr std::size_t WindowSlack = std::size_t{64} << 10;
inline constexpr std::size_t DefaultOutputBuffer = std::size_t{1} << 20;

struct TConversionSettings {
    char Separator = ';';
    bool SkipFirstLine = false;
    // Threads for a regular file, the calling one included; 0 chooses.
    unsigned Threads = 0;
    std::size_t ChunkSize = DefaultChunkSize;
    std::size_t WindowSize = DefaultChunkSize + WindowSlack;
    std::size_t OutputBufferSize = DefaultOutputBuffer;
    // The scans' block step; tests force one to compare them.
    TBlockStep Step = TBlockStep::Chosen;
    // Runs between the two passes. Only tests set it, to change the input
    // where a real change would be hard to time.
    void (*BetweenPasses)(void* Context) = nullptr;
    void* BetweenPassesContext = nullptr;
};

// Where the lines go: a file handle, or a string (for tests).
struct TOutputTarget {
    platform::THandle Handle = platform::NoHandle;
    std::string* Memory = nullptr;
    // The cut of what the file held before, if it may still be due: a
    // thread of the measuring pass may make it, and the writing pass waits
    // for it.
    TOutputEmptying* Emptying = nullptr;
};

struct TConversionOutcome {
    // Non-empty lines read, a first line left out under -N included.
    std::uint64_t Records = 0;
    // Ok, or the result code of the first failure of any thread.
    TextResult FailureCode = TextResult::Ok;
    // The calling thread could not have its memory. Another thread that
    // cannot have its own leaves its chunks to the rest and fails nothing.
    bool OutOfMemory = false;
};

// Both passes over Source on Settings.Threads threads (at least 1). When
// Facts is given, Source is that file, and its size and modification time
// are checked again after each pass. Reports nothing: a failure comes back
// in the outcome, after every thread has stopped.
TConversionOutcome ConvertSource(const TByteSource& Source, const TOutputTarget& Output,
                                 const TConversionSettings& Settings,
                                 const platform::TFileFacts* Facts);

// The program's conversion of the open InFile into the open OutFile, both
// closed afterwards; returns the records read. Any failure ends the run
// with one failure report from the calling thread, exit status 217.
std::uint64_t ConvertStreams(TextStream& InFile, TextStream& OutFile,
                             const TConversionSettings& Settings);
} // namespace kolvanta
