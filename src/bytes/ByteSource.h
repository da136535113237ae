// Where the conversion reads its input from: an open regular file, read at
// any offset and as often as needed, by several threads at once. An input
// that can be read only once (a pipe, a device) becomes one too, through
// its temporary copy (InputCopy.h), so every pass runs the same code.
#pragma once
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>

namespace kolvanta {
// Thrown where a read or write of a conversion fails, or where the input is
// found changed, with the result code the failure report will name. The
// thread that catches it records it; the main thread reports it.
struct TIoFailure {
    platform::TextResult Code = platform::TextResult::Ok;
};

struct TByteSource {
    // A regular file, or the temporary copy of an input read once, read at
    // offsets.
    platform::THandle Handle = platform::NoHandle;
    // The bytes that count: the file's size.
    std::uint64_t Size = 0;
};

TByteSource FileSource(platform::THandle Handle, std::uint64_t Size);

// Copies up to Size bytes from Offset on into Out, fewer only at the end of
// the source. Returns 0 or the platform's result code; never reports.
platform::TextResult ReadSourceAt(const TByteSource& Source, std::uint64_t Offset, char* Out,
                                  std::size_t Size, std::size_t& BytesRead);
} // namespace kolvanta
