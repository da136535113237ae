/*
 * Lets input be read at any offset in the same way, whether it sits in a file or in memory.
 * StoreStream drains a stream through AppendStored into equal blocks; StoredSource wraps those
 * blocks as FileSource wraps a handle, and ReadSourceAt chooses its path by whether Stored is
 * null. Storing must be finished before StoredSource is called, because the size is copied at that
 * moment.
 */
#include "textfile/ByteSource.h"

#include "textfile/ByteScan.h"
#include "textfile/FailureReport.h"
#include "textfile/ProgressLine.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
TByteSource FileSource(platform::THandle Handle, std::uint64_t Size) {
    TByteSource Source;
    Source.Handle = Handle;
    Source.Size = Size;
    return Source;
}

// The source only points at Stored, which must outlive it and not be moved.
TByteSource StoredSource(const TStoredInput& Stored) {
    TByteSource Source;
    Source.Stored = &Stored;
    Source.Size = Stored.Size;
    return Source;
}

TextResult ReadSourceAt(const TByteSource& Source, std::uint64_t Offset, char* Out,
                        std::size_t Size, std::size_t& BytesRead) {
    BytesRead = 0;
    if (Source.Stored == nullptr) {
        // A read may give less than asked without being at the end.
        while (BytesRead < Size) {
            std::size_t Got = 0;
            const TextResult Code = platform::ReadBlockAt(Source.Handle, Offset + BytesRead,
                                                          Out + BytesRead, Size - BytesRead, Got);
            if (Code != TextResult::Ok) {
                return Code;
            }
            // Success with no bytes means the end of the file; without this break the loop would
            // never finish.
            if (Got == 0) {
                break;
            }
            BytesRead += Got;
        }
        return TextResult::Ok;
    }
    const TStoredInput& Stored = *Source.Stored;
    while (BytesRead < Size && Offset < Stored.Size) {
        const std::size_t Block = static_cast<std::size_t>(Offset / StoredBlockSize);
        const std::size_t Within = static_cast<std::size_t>(Offset % StoredBlockSize);
        // The smallest limit wins: the room in Out, the rest of the block, the rest of the input.
        // Twenty bytes wanted at offset 1048570 take 6 from block 0, then 14 from the start of
        // block 1.
        const std::size_t Piece = static_cast<std::size_t>(std::min<std::uint64_t>(
            {Size - BytesRead, StoredBlockSize - Within, Stored.Size - Offset}));
        std::memcpy(Out + BytesRead, Stored.Blocks[Block].get() + Within, Piece);
        BytesRead += Piece;
        Offset += Piece;
    }
    return TextResult::Ok;
}

void AppendStored(TStoredInput& Stored, const char* Bytes, std::size_t Size) {
    while (Size > 0) {
        const std::size_t Within = static_cast<std::size_t>(Stored.Size % StoredBlockSize);
        // Within is 0 both for empty input and when the last block is exactly full; either way a
        // new block is needed before copying.
        if (Within == 0 && Stored.Blocks.size() * StoredBlockSize <= Stored.Size) {
            Stored.Blocks.push_back(std::make_unique_for_overwrite<char[]>(StoredBlockSize));
        }
        const std::size_t Piece = std::min(Size, StoredBlockSize - Within);
        std::memcpy(Stored.Blocks.back().get() + Within, Bytes, Piece);
        Stored.Size += Piece;
        Bytes += Piece;
        Size -= Piece;
    }
}

void StoreStream(TextStream& Stream, TStoredInput& Stored) {
    for (;;) {
        std::size_t BytesRead = 0;
        const TextResult Code =
            platform::ReadBlock(Stream.Handle, Stream.Buffer.data(), BufferSize, BytesRead);
        if (Code != TextResult::Ok) {
            ReportFailure(Code);
        }
        if (BytesRead == 0) {
            return;
        }
        const char* const Start = Stream.Buffer.data();
        // Without a Ctrl-Z the whole block is kept; the Ctrl-Z itself is not stored.
        const char* const CtrlZAt = FindByte(Start, Start + BytesRead, CtrlZ);
        AppendStored(Stored, Start, static_cast<std::size_t>(CtrlZAt - Start));
        // How much will come is not known.
        ShowProgress(TProgressPhase::Reading, Stored.Size, 0);
        // Nothing after the first Ctrl-Z is ever read.
        if (CtrlZAt != Start + BytesRead) {
            return;
        }
    }
}
} // namespace kolvanta
