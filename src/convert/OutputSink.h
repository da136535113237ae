// Where the table's lines go: the output file, or a string in memory (the
// tests and the fuzz targets). Either way the bytes arrive in input order
// from the thread whose turn it is.
#pragma once
#include "bytes/ByteSource.h"
#include "platform/Platform.h"

#include <cstddef>
#include <functional>
#include <string>
#include <variant>

namespace kolvanta {
struct TFileSink {
    platform::THandle Handle = platform::NoHandle;
};

struct TMemorySink {
    std::reference_wrapper<std::string> Bytes;
};

using TOutputSink = std::variant<TFileSink, TMemorySink>;

// Disk set aside for a file sink ahead of its writer, a step at a time, so
// that the file system need not look for room write by write, and a run
// killed outright holds at most one step beyond the bytes it wrote (a stop
// that the program sees gives back all of it). Only a hint: after the
// first refusal no more is asked.
inline constexpr std::uint64_t ReservationStep = std::uint64_t{64} << 20;

struct TSinkSpace {
    // Bytes the sink will hold in the end, written so far, set aside so far.
    std::uint64_t Total = 0;
    std::uint64_t Written = 0;
    std::uint64_t ReservedTo = 0;
    // Where the last whole line written ends, which is where a stop cuts
    // the output: a block may end inside a line longer than a buffer.
    std::uint64_t LinesEnd = 0;
    bool Refused = false;
};

// Space for a sink that will hold Total bytes, none written yet.
TSinkSpace PlanSinkSpace(std::uint64_t Total);

// Appends Size bytes, setting the next steps aside first where they are
// due, all while the output is held for the write (platform::TOutputWrite),
// so that a stop meanwhile cuts the output after its last whole line; a
// write that fails throws TIoFailure (Disk Full, as every refused write of
// the output reads).
void WriteToSink(const TOutputSink& Sink, TSinkSpace& Space, const char* Bytes, std::size_t Size);

// Gives back what was set aside beyond the bytes written.
void ReleaseSinkSpace(const TOutputSink& Sink, const TSinkSpace& Space);
} // namespace kolvanta
