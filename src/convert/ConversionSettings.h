// What a conversion is told: the separator, whether the first record is
// left out, how quotes are read, which lines are comments, which columns
// are numeric and what widths count, how many threads it
// runs on, which block step its scans take, and the sizes that cut its
// work, which tests make tiny so that a chunk, window or buffer edge falls
// between any two bytes.
#pragma once
#include "convert/BlockStepChoice.h"
#include "output/NumberColumns.h"
#include "table/ScanWindow.h"

#include <cstddef>

namespace kolvanta {
inline constexpr std::size_t DefaultChunkSize = std::size_t{256} << 10;
// A window holds its chunk and this much more, so that the line that runs
// past the chunk's end usually needs no second read.
inline constexpr std::size_t WindowSlack = std::size_t{64} << 10;
inline constexpr std::size_t DefaultOutputBuffer = std::size_t{1} << 20;

// What a column's width counts: the bytes of its widest value, so that
// every line has the same length; or the terminal columns it takes
// (output/DisplayWidth.h), so that every column begins at the same place on
// a screen and the lines differ in bytes (KOLVANTA_WIDTH=display).
enum class TWidthRule { Bytes, Display };

struct TConversionSettings {
    char Separator = ';';
    bool SkipFirstLine = false;
    // Quoted values kept whole, separators and line ends inside them
    // included (KOLVANTA_QUOTES=csv); otherwise every separator cuts and a
    // value loses the quotes that frame it.
    bool QuotedValues = false;
    // Lines whose first byte this is are left out as blank lines are
    // (KOLVANTA_COMMENTS); NoComment leaves none out.
    unsigned Comment = NoComment;
    // What makes a column numeric (KOLVANTA_NUMBERS).
    TNumberRule Numbers = TNumberRule::Any;
    TWidthRule Widths = TWidthRule::Bytes;
    // Threads, the calling one included; 0 chooses by the input's size
    // (DefaultThreadCount).
    unsigned Threads = 0;
    // The writing pass on at most WritingThreadCap of them, as under the
    // default count; false runs it on all of them, as a count the user sets
    // does.
    bool CappedWriters = false;
    // The scans' block step: Chosen takes the best the processor runs.
    TBlockStep Step = TBlockStep::Chosen;
    std::size_t ChunkSize = DefaultChunkSize;
    std::size_t WindowSize = DefaultChunkSize + WindowSlack;
    std::size_t OutputBufferSize = DefaultOutputBuffer;
};
} // namespace kolvanta
