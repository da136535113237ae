#include "convert/OutputSink.h"

#include "output/ColumnLayout.h"
#include "textfile/TextStream.h"

#include <algorithm>
#include <string_view>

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

// Where the last whole line ends once Size bytes more are written: after
// the block's last line break, whose last byte ends only a line (a line
// break inside a quoted value is written as a blank).
std::uint64_t LinesEndAfter(const TSinkSpace& Space, const char* Bytes, std::size_t Size) {
    const std::size_t Last = std::string_view(Bytes, Size).rfind(OutputLineBreak.back());
    if (Last == std::string_view::npos) {
        return Space.LinesEnd;
    }
    return Space.Written + Last + 1;
}

// The write of a file sink, the output held for it meanwhile; the
// failure is thrown once it is given up again.
TextResult WriteToFile(platform::THandle Handle, TSinkSpace& Space, const char* Bytes,
                       std::size_t Size) {
    platform::TOutputWrite Held(Handle, Space.LinesEnd);
    ReserveAhead(Handle, Space, Space.Written + Size);
    const TextResult Written = platform::WriteBlockAt(Held, Handle, Space.Written, Bytes, Size);
    if (Written == TextResult::Ok) {
        Space.LinesEnd = LinesEndAfter(Space, Bytes, Size);
        Held.LinesWrittenTo(Space.LinesEnd);
    }
    return Written;
}
} // namespace

void WriteToSink(const TOutputSink& Sink, TSinkSpace& Space, const char* Bytes, std::size_t Size) {
    if (const auto* File = std::get_if<TFileSink>(&Sink)) {
        if (WriteToFile(File->Handle, Space, Bytes, Size) != TextResult::Ok) {
            throw TIoFailure{TextResult::DiskFull};
        }
    } else {
        std::get<TMemorySink>(Sink).Bytes.get().append(Bytes, Size);
    }
    Space.Written += Size;
}

void ReleaseSinkSpace(const TOutputSink& Sink, const TSinkSpace& Space) {
    const auto* File = std::get_if<TFileSink>(&Sink);
    // After a refusal Written can pass ReservedTo, and then nothing is left to give back.
    if (File != nullptr && Space.ReservedTo > Space.Written) {
        (void)platform::ReleaseFileSpace(File->Handle);
    }
}
} // namespace kolvanta
