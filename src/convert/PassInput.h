// What both passes of a conversion read: the source, how the conversion is
// set, the block step its scans run (the one the processor allows), and,
// with quoted values kept whole, where each chunk's first line starts.
#pragma once
#include "bytes/ByteSource.h"
#include "convert/BlockStepChoice.h"
#include "convert/ChunkQueue.h"
#include "convert/ConversionSettings.h"
#include "convert/QuotedScans.h"
#include "table/ScanWindow.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kolvanta {
struct TPassInput {
    const TByteSource& Source;
    const TConversionSettings& Settings;
    TBlockStep Step = TBlockStep::Baseline;
    // For each chunk, the first line start in it or after it, found before
    // the passes where a chunk cannot find it by itself (quoted values,
    // convert/ChunkLineStarts.h); empty otherwise.
    std::span<const std::uint64_t> ChunkLineStarts = {};
    // Where the line after the input's first record starts, when that
    // record is measured for its widths only (KOLVANTA_NUMBERS=every or
    // decimal without -N); 0 otherwise. Only it starts before this.
    std::uint64_t FirstRecordEnd = 0;
};

// How the scans read quotes.
inline TQuoting QuotingOf(const TPassInput& Input) {
    return Input.Settings.QuotedValues ? TQuoting::Csv : TQuoting::Framing;
}

// Where the scan of a chunk begins, and whether a line is known to start
// there: the chunk's first line start when it is known, else the chunk's
// start, a line start only for the first chunk.
struct TChunkScanStart {
    std::uint64_t From = 0;
    bool AtLineStart = false;
};
inline TChunkScanStart ChunkScanStart(const TPassInput& Input, const TChunkQueue& Queue,
                                      std::size_t Chunk) {
    if (Input.ChunkLineStarts.empty()) {
        return TChunkScanStart{ChunkStart(Queue, Chunk), Chunk == 0};
    }
    return TChunkScanStart{Input.ChunkLineStarts[Chunk], true};
}
} // namespace kolvanta
