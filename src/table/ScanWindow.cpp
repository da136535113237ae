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
    const std::size_t Wanted = Offset >= Scanner.Limit
                                   ? 0
                                   : static_cast<std::size_t>(std::min<std::uint64_t>(
                                         Scanner.Capacity, Scanner.Limit - Offset));
    ReadExactly(Scanner.Source, Offset, Scanner.Buffer.get(), Wanted);
    Scanner.WindowStart = Offset;
    Scanner.WindowSize = Wanted;
    std::memset(Scanner.Buffer.get() + Wanted, 0, WindowPadding);
}

void ReadAhead(TLineScanner& Scanner, std::uint64_t Position, bool Backward) {
    const std::uint64_t Start =
        Backward ? Position + 1 - std::min<std::uint64_t>(Position + 1, AheadCapacity) : Position;
    Scanner.AheadSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(AheadCapacity, Scanner.Limit - Start));
    Scanner.AheadStart = Start;
    ReadExactly(Scanner.Source, Start, Scanner.Ahead.get(), Scanner.AheadSize);
}
} // namespace kolvanta
