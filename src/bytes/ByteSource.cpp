#include "bytes/ByteSource.h"

namespace kolvanta {
using platform::TextResult;

TByteSource FileSource(platform::THandle Handle, std::uint64_t Size) {
    TByteSource Source;
    Source.Handle = Handle;
    Source.Size = Size;
    return Source;
}

TextResult ReadSourceAt(const TByteSource& Source, std::uint64_t Offset, char* Out,
                        std::size_t Size, std::size_t& BytesRead) {
    BytesRead = 0;
    // A read may give less than asked without being at the end.
    while (BytesRead < Size) {
        std::size_t Got = 0;
        // After 3 of 10 bytes, the next round asks for 7 at Offset + 3.
        const TextResult Code = platform::ReadBlockAt(Source.Handle, Offset + BytesRead,
                                                      Out + BytesRead, Size - BytesRead, Got);
        if (Code != TextResult::Ok) {
            return Code;
        }
        // Without this break the same request would repeat; a short BytesRead with Ok tells the
        // caller.
        if (Got == 0) {
            break;
        }
        BytesRead += Got;
    }
    return TextResult::Ok;
}
} // namespace kolvanta
