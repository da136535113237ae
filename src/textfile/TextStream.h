// The text streams: the console's two, the help file read line by line, and
// the conversion's two files, which a stream opens and closes while the
// engine reads and writes their handles in big blocks itself. Lines end at
// LF, CR or CR LF, a Ctrl-Z byte ends the input, every line written ends in
// CR LF. Named files are read and written byte for byte; text for the
// console is converted to its code page.
//
// Opening reports failure as a result that the caller maps to its own code.
// Every other operation is checked: a failure writes the failure report to
// standard error and ends the run with exit status 217.
#pragma once
#include "platform/Platform.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvanta {
// Result code of a stream operation: the platform layer's own, so that its
// results pass through unchanged.
using TextResult = platform::TextResult;

enum class TStreamMode : std::uint8_t { Closed, Reading, Writing };

// Files are read and written in blocks of this size.
inline constexpr std::size_t BufferSize = 64 * 1024;

struct TextStream {
    TextStream() = default;
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;
    // Releases a handle that is still open; writes nothing out and reports
    // nothing, which is CloseStream's job.
    ~TextStream();

    TStreamMode Mode = TStreamMode::Closed;
    platform::THandle Handle = platform::NoHandle;
    // Reading: next byte to deliver. Writing: bytes waiting in the buffer.
    std::size_t Position = 0;
    // Reading: valid bytes in the buffer.
    std::size_t End = 0;
    // Reading: bytes taken from the file since it was opened.
    std::uint64_t BytesRead = 0;
    // Console streams reach the console at every statement end and carry
    // text converted to the console's code page.
    bool IsConsole = false;
    std::array<char, BufferSize> Buffer;
};

// Texts of the result codes, as the failure report prints them. Writes into
// Out (at least 40 bytes) without allocating and returns the length.
std::size_t FormatResultMessage(TextResult Code, char* Out, std::size_t Capacity);

[[nodiscard]] TextResult OpenForReading(TextStream& Stream, const std::string& Name);
[[nodiscard]] TextResult CreateForWriting(TextStream& Stream, const std::string& Name);
// CreateForWriting that leaves an existing file's bytes until they are cut
// (platform::EmptyFile), so that the cutting may pass beside other work.
[[nodiscard]] TextResult OpenForReplacing(TextStream& Stream, const std::string& Name);

// Has the result of an open checked after the fact: anything but Ok ends
// the run with the failure report.
void CheckOpenResult(TextResult Result);

bool AtEnd(TextStream& Stream);

// Delivers the next line without its line end. The view points into the
// stream's buffer or into Spill and stays valid until the next operation on
// either; a line longer than the buffer is gathered in Spill.
std::string_view ReadLine(TextStream& Stream, std::string& Spill);

void WriteText(TextStream& Stream, std::string_view Text);
void WriteChar(TextStream& Stream, char Byte);
void WriteInteger(TextStream& Stream, std::int64_t Value);
void EndWrite(TextStream& Stream);
void EndLine(TextStream& Stream);
void CloseStream(TextStream& Stream);

TextStream& StandardOutput();
// Standard error, for the few lines the run writes there besides the
// failure report (which writes on its own, without a stream).
TextStream& StandardError();

// Opens the two console streams; runs before anything else writes.
void OpenConsoleStreams();

// Erases a progress line and flushes the console streams, ignoring any
// failure; used on the way out.
void FlushConsoleStreams();
} // namespace kolvanta
