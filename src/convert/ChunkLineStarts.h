// Where each chunk's first line starts when quoted values are kept whole
// (KOLVANTA_QUOTES=csv): a line end inside a quoted value ends no line, so a
// chunk cannot tell by itself where its first line starts. A step before
// the passes finds it for every chunk, on all the threads.
//
// Each chunk runs the quote tracker (table/QuoteTracker.h) over its bytes
// from every state it may start in: the three bytes in front of it leave
// only a few, mostly one outside a quoted value and one inside. Runs that
// meet, in the same state at the same place, go on as one, which in most
// inputs happens within a line or two. Then, chunk after chunk in input
// order, the state that the chunk before ended in picks the run that
// holds: the answer is exact, whatever the input. Chunks finished ahead of
// their turn wait in a ring of a few dozen slots, so that the step needs no
// memory per chunk beyond its answer, and a thread waits only when the
// ring is full.
//
// The same step finds the first Ctrl-Z, which ends the input wherever it
// stands, inside quotes too, and the quote of a quoted value that the
// input's end leaves open.
#pragma once
#include "convert/ChunkQueue.h"
#include "convert/FailureLatch.h"
#include "convert/OutputEmptying.h"
#include "convert/PassInput.h"
#include "convert/WorkerPool.h"
#include "table/LineScanner.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kolvanta {
struct TChunkLineStarts {
    std::optional<TPassFailure> Failure;
    // The range asked for, up to its first Ctrl-Z.
    TInputRange Range;
    // For each chunk of Range, cut as the settings say: the first line
    // start in it (or at its end), NoPosition when none is.
    std::vector<std::uint64_t> LineStarts;
    // The quote of a quoted value that the input's end leaves open, or
    // NoPosition.
    std::uint64_t OpenQuoteAt = NoPosition;
};

// Finds the first line of every chunk of Range, whose start is a line
// start, on the workers. The step reaches the emptying's moments of a
// threaded step, if Emptying is given (OutputEmptying.h): the old output is
// emptied beside it, not after it.
TChunkLineStarts FindChunkLineStarts(std::vector<TWorker>& Workers, const TPassInput& Input,
                                     TInputRange Range, TOutputEmptying* Emptying = nullptr);

// The number, from 1, of the line that Position lies in, lines cut as the
// input rules cut them (LF, CR, or CR LF), every line end before it
// counted, inside quotes too; read through the scanner's window. A failed
// read throws as ReadExactly.
std::uint64_t CountLineNumber(TLineScanner& Scanner, std::uint64_t Position);

// The warning about a quoted value that the input's end leaves open: where
// its quote stands, as a byte of the input counted from 1, and a line.
std::string OpenQuoteWarning(std::uint64_t QuoteAt, std::uint64_t Line);
} // namespace kolvanta
