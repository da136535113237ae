// The pieces of the Windows operating-system layer that work on text alone,
// open to the Windows-only tests: the code page conversion behind console
// text, the splitting of a command line into arguments and the shape of
// file names. Only the Windows build has them; portable code uses Platform.h.
#pragma once
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta::platform {
// Text is converted in pieces of about this many bytes, so that a long help
// line needs only a bounded buffer of UTF-16 at a time; a piece never ends
// inside a well-formed character.
inline constexpr std::size_t ConversionPiece = std::size_t{1} << 20;

// Converts UTF-8 text into the given Windows code page, through UTF-16: a
// malformed sequence becomes U+FFFD, a character the code page lacks a
// similar one or the code page's default character. Appends to Out; a code
// page Windows cannot convert into leaves the text as it is.
void ConvertToCodePage(std::string_view Text, unsigned CodePage, std::string& Out);

// Splits a UTF-16 command line as the process's own is split and returns the
// arguments from number 1 on, as UTF-8 text.
std::vector<std::string> SplitCommandLine(const std::wstring& CommandLine);

// The UTF-16 form of a UTF-8 file name, every slash turned into a backslash.
std::wstring WideFileName(std::string_view Name);

// Maps a Windows system error number to a result code.
TextResult MapSystemError(unsigned long Error);
} // namespace kolvanta::platform
