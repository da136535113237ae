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

// Appends Size bytes; a write that fails throws TIoFailure (Disk Full, as
// every refused write of the output reads).
void WriteToSink(const TOutputSink& Sink, const char* Bytes, std::size_t Size);

// Sets Size bytes of disk aside for a file sink, so that the file system
// need not look for room write by write; true when it did. Only a hint: a
// refusal changes nothing.
bool ReserveSinkSpace(const TOutputSink& Sink, std::uint64_t Size);

// Gives back what ReserveSinkSpace set aside beyond the bytes written.
void ReleaseSinkSpace(const TOutputSink& Sink);
} // namespace kolvanta
