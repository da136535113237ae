#include "convert/OutputSink.h"

#include "textfile/TextStream.h"

#include <algorithm>

namespace kolvanta {
TSinkSpace PlanSinkSpace(std::uint64_t Total) {
    TSinkSpace Space;
    Space.Total = Total;
    return Space;
}

namespace {
void ReserveAhead(platform::THandle Handle, TSinkSpace& Space, std::uint64_t Needed) {
    while (!Space.Refused && Space.ReservedTo < Needed && Space.ReservedTo < Space.Total) {
        const std::uint64_t Step = std::min(ReservationStep, Space.Total - Space.ReservedTo);
        if (platform::ReserveFileSpace(Handle, Space.ReservedTo, Step) != TextResult::Ok) {
            Space.Refused = true;
            return;
        }
        Space.ReservedTo += Step;
    }
}
} // namespace

void WriteToSink(const TOutputSink& Sink, TSinkSpace& Space, const char* Bytes, std::size_t Size) {
    if (const auto* File = std::get_if<TFileSink>(&Sink)) {
        ReserveAhead(File->Handle, Space, Space.Written + Size);
        if (platform::WriteBlock(File->Handle, Bytes, Size) != TextResult::Ok) {
            throw TIoFailure{TextResult::DiskFull};
        }
    } else {
        std::get<TMemorySink>(Sink).Bytes.get().append(Bytes, Size);
    }
    Space.Written += Size;
}

void ReleaseSinkSpace(const TOutputSink& Sink, const TSinkSpace& Space) {
    const auto* File = std::get_if<TFileSink>(&Sink);
    if (File != nullptr && Space.ReservedTo > Space.Written) {
        (void)platform::ReleaseFileSpace(File->Handle);
    }
}
} // namespace kolvanta
