/*
 * Keeps a bounded stretch of the input in memory and reads the source by offset, for a scan that
 * mostly moves forward. PrepareWindow must succeed before any fill; after it, a position outside
 * the window either moves the window there or, for ReadByteAt and ReadAhead, is read beside it,
 * leaving the window in place. Reads all go through ReadExactly, so failures surface as
 * TIoFailure.
 */
#include "table/ScanWindow.h"

#include "textfile/TextStream.h"

#include <algorithm>
#include <cstring>

namespace kolvanta {
void ReadExactly(const TByteSource& Source, std::uint64_t Offset, char* Out, std::size_t Size) {
    std::size_t Got = 0;
    const TextResult Code = ReadSourceAt(Source, Offset, Out, Size, Got);
    if (Code != TextResult::Ok) {
        throw TIoFailure{Code};
    }
    if (Got != Size) {
        throw TIoFailure{TextResult::InvalidInput};
    }
}

void FillWindow(TLineScanner& Scanner, std::uint64_t Offset) {
    // At or past the limit nothing is wanted, which also keeps the unsigned subtraction from
    // wrapping. With Capacity 4096, Limit 10000 and Offset 8192, 1808 bytes are read.
    const std::size_t Wanted = Offset >= Scanner.Limit
                                   ? 0
                                   : static_cast<std::size_t>(std::min<std::uint64_t>(
                                         Scanner.Capacity, Scanner.Limit - Offset));
    ReadExactly(Scanner.Source, Offset, Scanner.Buffer.get(), Wanted);
    Scanner.WindowStart = Offset;
    Scanner.WindowSize = Wanted;
    // A shorter fill leaves older bytes behind its end; zeroed, they cannot pass for separators or
    // line ends.
    std::memset(Scanner.Buffer.get() + Wanted, 0, WindowPadding);
}

bool PrepareWindow(TLineScanner& Scanner, std::size_t Capacity, bool WithAhead) {
    Capacity = std::max(Capacity, SmallestWindow);
    Scanner.AheadStart = 0;
    Scanner.AheadSize = 0;
    if (Scanner.Capacity != Capacity) {
        // Zero until both blocks are there, so that a call after a refused one allocates again
        // instead of finding its capacity matched.
        Scanner.Capacity = 0;
        Scanner.Buffer = TryAllocateBlock(Capacity + WindowPadding);
        Scanner.Unquoted = TryAllocateBlock(Capacity + ValuePadding);
        if (!Scanner.Buffer || !Scanner.Unquoted) {
            return false;
        }
        Scanner.Capacity = Capacity;
    }
    if (WithAhead && !Scanner.Ahead) {
        Scanner.Ahead = TryAllocateBlock(AheadCapacity);
        if (!Scanner.Ahead) {
            return false;
        }
    }
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    return true;
}

void ReleaseWindow(TLineScanner& Scanner) {
    Scanner.Buffer.reset();
    Scanner.Capacity = 0;
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    Scanner.Unquoted.reset();
    Scanner.Ahead.reset();
    Scanner.AheadStart = 0;
    Scanner.AheadSize = 0;
}

TWindowBytes WindowHolding(TLineScanner& Scanner, std::uint64_t Position) {
    if (!WindowHolds(Scanner, Position)) {
        FillWindow(Scanner, Position);
    }
    return WindowBytes(Scanner);
}

TByteRoom BorrowWindowBuffer(TLineScanner& Scanner) {
    Scanner.WindowStart = 0;
    Scanner.WindowSize = 0;
    return {Scanner.Buffer.get(), Scanner.Capacity};
}

char ReadByteAt(const TLineScanner& Scanner, std::uint64_t Position) {
    if (WindowHolds(Scanner, Position)) {
        return Scanner.Buffer[Position - Scanner.WindowStart];
    }
    char Byte = 0;
    ReadExactly(Scanner.Source, Position, &Byte, 1);
    return Byte;
}

void ReadAhead(TLineScanner& Scanner, std::uint64_t Position, bool Backward) {
    // Backward from 100000 starts at 34465, so the 65536 bytes end with Position; from 10 it
    // starts at 0 and may read past Position.
    const std::uint64_t Start =
        Backward ? Position + 1 - std::min<std::uint64_t>(Position + 1, AheadCapacity) : Position;
    Scanner.AheadSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(AheadCapacity, Scanner.Limit - Start));
    Scanner.AheadStart = Start;
    ReadExactly(Scanner.Source, Start, Scanner.Ahead.get(), Scanner.AheadSize);
}
} // namespace kolvanta
