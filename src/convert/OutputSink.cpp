#include "convert/OutputSink.h"

namespace kolvanta {
void WriteToSink(const TOutputSink& Sink, const char* Bytes, std::size_t Size) {
    if (const auto* File = std::get_if<TFileSink>(&Sink)) {
        if (platform::WriteBlock(File->Handle, Bytes, Size) != TextResult::Ok) {
            throw TIoFailure{TextResult::DiskFull};
        }
        return;
    }
    std::get<TMemorySink>(Sink).Bytes.get().append(Bytes, Size);
}

bool ReserveSinkSpace(const TOutputSink& Sink, std::uint64_t Size) {
    const auto* File = std::get_if<TFileSink>(&Sink);
    return File != nullptr && platform::ReserveFileSpace(File->Handle, Size) == TextResult::Ok;
}

void ReleaseSinkSpace(const TOutputSink& Sink) {
    if (const auto* File = std::get_if<TFileSink>(&Sink)) {
        (void)platform::ReleaseFileSpace(File->Handle);
    }
}
} // namespace kolvanta
