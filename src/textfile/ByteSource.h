// Where the conversion reads its input from: an open regular file, read at
// any offset and as often as needed, or the bytes of an input that can be
// read only once (a pipe, a device), stored in memory blocks as they came.
// Both are read the same way, so every pass over the input runs the same
// code whichever it is.
#pragma once
#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvanta {
// Thrown where a read or write of a conversion fails, or where the input is
// found changed, with the result code the failure report will name. The
// thread that catches it records it; the main thread reports it.
struct TIoFailure {
    TextResult Code = TextResult::Ok;
};

// Stored input goes into blocks of this size.
inline constexpr std::size_t StoredBlockSize = std::size_t{1} << 20;

struct TStoredInput {
    std::vector<std::unique_ptr<char[]>> Blocks;
    std::uint64_t Size = 0;
};

struct TByteSource {
    // A file read at offsets, or NoHandle when Stored holds the bytes.
    platform::THandle Handle = platform::NoHandle;
    const TStoredInput* Stored = nullptr;
    // The bytes that count: the file's size, or what was stored.
    std::uint64_t Size = 0;
};

TByteSource FileSource(platform::THandle Handle, std::uint64_t Size);
TByteSource StoredSource(const TStoredInput& Stored);

// Copies up to Size bytes from Offset on into Out, fewer only at the end of
// the source. Returns 0 or the platform's result code; never reports.
TextResult ReadSourceAt(const TByteSource& Source, std::uint64_t Offset, char* Out,
                        std::size_t Size, std::size_t& BytesRead);

// Reads an open input stream to its end, or to its first Ctrl-Z, which ends
// the input, into memory blocks. A failed read is checked like any stream
// operation: the failure report, exit status 217.
void StoreStream(TextStream& Stream, TStoredInput& Stored);

// Appends bytes to stored input, as StoreStream does with what it reads.
void AppendStored(TStoredInput& Stored, const char* Bytes, std::size_t Size);
} // namespace kolvanta
