// The status line of a long conversion: when standard error is a terminal
// and the conversion has worked for more than a second, one line there shows
// the share of the whole job done, how much of the input that is, the rate,
// the time elapsed and the time left
// ("43 %  1.2 of 2.8 GB  310.5 MB/s  0:00:04 elapsed  0:00:05 left"),
// redrawn at most four times a second. On a terminal narrower than the whole
// line, fields are left out from the right until the rest fits in one column
// less than the terminal's width, asked at every drawing, so that the cursor
// never wraps; when not even the first field fits, nothing is drawn. It is
// erased (CR, blanks, CR) before anything else reaches the console, so what
// the run writes is never mixed with it; the console streams and the failure
// report see to that, and an interrupt (Ctrl-C, SIGTERM) erases it before
// the process ends. Nothing is drawn when standard error is a file or a
// pipe, or when the run does not allow the line (KOLVANTA_PROGRESS=0, which
// the run reads); this unit reads no setting itself.
//
// The job is both passes over the input: measuring it, then reading it again
// and writing the output. The writing pass costs about twice as much per
// input byte (it writes the output, which is larger than the input), so the
// measuring pass counts for a third of the job and the writing pass for two
// thirds; within the writing pass, the output bytes written of the output's
// size tell the share done.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kolvanta {
enum class TProgressPhase { Reading, Writing };

// No line is drawn before the conversion has worked this long.
inline constexpr std::uint64_t ProgressDelayMilliseconds = 1000;
// Two drawings lie at least this far apart: four a second at most.
inline constexpr std::uint64_t ProgressRedrawMilliseconds = 250;
// The share of the job that each pass stands for, in parts of their sum.
inline constexpr std::uint64_t MeasuringWeight = 1;
inline constexpr std::uint64_t WritingWeight = 2;

// Starts the clock of the conversion's work: the delay and the elapsed time
// count from here, not from the program's start. The first call decides
// whether the line is drawn at all: when Allowed and standard error is a
// terminal; until then nothing is. Main thread only.
void StartProgress(bool Allowed);

// Reports how far the conversion has come; main thread only, cheap enough
// to call for every block. Reading with a BytesTotal is the measuring pass
// over an input of that size; Reading with BytesTotal 0 is an input read as
// it comes, whose size is not known (a pipe): the line then shows the bytes
// read alone. Writing is the writing pass, BytesDone of BytesTotal output
// bytes.
void ShowProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal);

// Erases a drawn line and leaves the cursor where the line began; does
// nothing when none is drawn. Never allocates, so that the failure report
// may call it after memory has run out.
void ClearProgress();

// What one drawing shows. BytesDone is the part of the input the job has
// converted, both passes weighted; BytesTotal 0 means the size is unknown
// and BytesDone counts the bytes read. The rate and the time left come from
// BytesDone and RateMilliseconds, the time those bytes took.
struct TProgressView {
    std::uint64_t BytesDone = 0;
    std::uint64_t BytesTotal = 0;
    std::uint64_t ElapsedMilliseconds = 0;
    std::uint64_t RateMilliseconds = 0;
};

// The text of the line, without the CR in front: what ShowProgress draws on
// a terminal Columns wide. It takes the most fields, from the left, that fit
// in Columns - 1 columns, and is empty when not even the first one does;
// Columns 0, a width not known, takes them all. Writes into Out without
// allocating and returns the length.
std::size_t FormatProgress(const TProgressView& View, std::size_t Columns, char* Out,
                           std::size_t Capacity);
} // namespace kolvanta
