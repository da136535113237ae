// The status line of a long conversion: when standard error is a terminal
// and a conversion has run for more than a second, one line there shows the
// phase, the share done and the bytes ("reading 43 %  1.2 of 2.8 GB"),
// redrawn at most ten times a second. It is erased (CR, blanks, CR) before
// anything else reaches the console, so what the run writes is never mixed
// with it; the console streams and the failure report see to that. Nothing
// is drawn when standard error is a file or a pipe, or when the environment
// sets KOLVANTA_PROGRESS to 0.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kolvanta {
enum class TProgressPhase { Reading, Writing };

// No line is drawn before the conversion has run this long.
inline constexpr std::uint64_t ProgressDelayMilliseconds = 1000;
// Two drawings lie at least this far apart: ten a second at most.
inline constexpr std::uint64_t ProgressRedrawMilliseconds = 100;

// Reports how far the conversion has come. BytesTotal 0 means the size is
// unknown (a pipe), and the line shows the bytes done alone. Main thread
// only; cheap enough to call for every block, since it looks at the clock
// only every so many calls or bytes.
void ShowProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal);

// Erases a drawn line and leaves the cursor where the line began; does
// nothing when none is drawn. Never allocates, so that the failure report
// may call it after memory has run out.
void ClearProgress();

// The text of the line, without the CR in front: what ShowProgress draws.
// Writes into Out without allocating and returns the length.
std::size_t FormatProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal,
                           char* Out, std::size_t Capacity);
} // namespace kolvanta
