// The copy of an input that can be read only once (a pipe, a device, a file
// whose size reads as 0): its bytes, as they come and up to its first
// Ctrl-Z, go into an unnamed temporary file, which both passes of the
// conversion then read at offsets as they read a regular file, on every
// thread. The input is never held in memory, whatever its size; the
// temporary folder holds it instead, and only while the run lasts.
#pragma once
#include "bytes/ByteSource.h"
#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The copy is written in blocks of this size, gathered from the smaller
// pieces a pipe gives.
inline constexpr std::size_t CopyBlockSize = std::size_t{1} << 20;

// The copy stops before the file system that holds it has less than one
// part in this many of its size free: an endless input (a link to
// /dev/zero) must not fill the disk that every other process shares.
inline constexpr std::uint64_t CopyRoomShare = 20;

// Owns the temporary file; closing it is what removes the file.
struct TInputCopy {
    TInputCopy() = default;
    TInputCopy(const TInputCopy&) = delete;
    TInputCopy& operator=(const TInputCopy&) = delete;
    ~TInputCopy();

    platform::THandle Handle = platform::NoHandle;
    std::uint64_t Size = 0;
};

// Copies the open input Stream to its end, or to its first Ctrl-Z, which
// ends the input (nothing after it is read), into a new temporary file, and
// returns the copy as a source. The file lies in TemporaryFolder, or where
// that is empty in the system's own temporary folder. The progress line
// shows the bytes read. A failure is checked like any stream operation: the
// failure report, exit status 217; a full temporary folder, or one that the
// next block would leave with less than its CopyRoomShare free, reads "Disk
// Full", as a full output disk does. The copy is gone once the run ends.
TByteSource CopyInput(TextStream& Stream, TInputCopy& Copy, std::string_view TemporaryFolder = {});
} // namespace kolvanta
