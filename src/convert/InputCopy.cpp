#include "convert/InputCopy.h"

#include "bytes/ByteScan.h"
#include "console/ProgressLine.h"
#include "textfile/FailureReport.h"

#include <memory>

namespace kolvanta {
TInputCopy::~TInputCopy() {
    if (Handle != platform::NoHandle) {
        // Nothing was written through this handle that a close could lose:
        // the copy is read again only while it is open.
        static_cast<void>(platform::CloseFile(Handle));
    }
}

namespace {
// Fills Block from the stream, up to CopyBlockSize bytes, the end of the
// input or its first Ctrl-Z, and returns how many it holds. Ended is set
// when no more is to be read.
std::size_t FillBlock(TextStream& Stream, char* Block, std::uint64_t CopiedBefore, bool& Ended) {
    std::size_t Filled = 0;
    while (Filled < CopyBlockSize) {
        std::size_t BytesRead = 0;
        const TextResult Code =
            platform::ReadBlock(Stream.Handle, Block + Filled, CopyBlockSize - Filled, BytesRead);
        if (Code != TextResult::Ok) {
            ReportFailure(Code);
        }
        if (BytesRead == 0) {
            Ended = true;
            return Filled;
        }
        const char* const Start = Block + Filled;
        const char* const CtrlZAt = FindByte(Start, Start + BytesRead, CtrlZ);
        Filled += static_cast<std::size_t>(CtrlZAt - Start);
        // How much will come is not known.
        ShowProgress(TProgressPhase::Reading, CopiedBefore + Filled, 0);
        if (CtrlZAt != Start + BytesRead) {
            Ended = true;
            return Filled;
        }
    }
    return Filled;
}
// Whether Size bytes more of the copy leave its file system at least
// CopyRoomShare of its size free for everyone else. Where the free space
// cannot be asked, the write itself finds out.
bool LeavesRoom(const TInputCopy& Copy, std::size_t Size) {
    std::uint64_t Free = 0;
    std::uint64_t Total = 0;
    if (platform::QueryFreeSpace(Copy.Handle, Free, Total) != TextResult::Ok) {
        return true;
    }
    return Free >= Size && Free - Size >= Total / CopyRoomShare;
}
} // namespace

TByteSource CopyInput(TextStream& Stream, TInputCopy& Copy, std::string_view TemporaryFolder) {
    const TextResult Created = platform::CreateTemporaryFile(TemporaryFolder, Copy.Handle);
    if (Created != TextResult::Ok) {
        ReportFailure(Created);
    }
    const auto Block = std::make_unique_for_overwrite<char[]>(CopyBlockSize);
    bool Ended = false;
    while (!Ended) {
        const std::size_t Filled = FillBlock(Stream, Block.get(), Copy.Size, Ended);
        if (Filled == 0) {
            break;
        }
        if (!LeavesRoom(Copy, Filled)) {
            ReportFailure(TextResult::DiskFull);
        }
        const TextResult Written = platform::WriteBlock(Copy.Handle, Block.get(), Filled);
        if (Written != TextResult::Ok) {
            ReportFailure(Written);
        }
        Copy.Size += Filled;
    }
    return FileSource(Copy.Handle, Copy.Size);
}
} // namespace kolvanta
