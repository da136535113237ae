// Reading lines from a real file. The first two bytes shape the file: the
// rest of the input as it is, behind a filler that puts it just in front of
// the end of the first block (one long line, or short lines), or repeated
// over more than two blocks. The file is read with AtEnd and ReadLine as
// the record reader reads it. The lines, each followed by the line end it
// consumed, must give back exactly the bytes in front of the first Ctrl-Z;
// a line never holds a line-end byte, and only a line that ends the input
// without a line end can stand without one, which makes it non-empty.
#include "FuzzSupport.h"
#include "textfile/TextStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {
using kolvanta::BufferSize;
using kolvanta::fuzz::CheckProperty;

enum class TLayout : std::uint8_t { AsItIs, BehindLongLine, BehindShortLines, Repeated };

std::string ShapeFile(std::uint8_t Layout, std::uint8_t Shift, std::string_view Payload) {
    // Up to 255 bytes before the block end: the payload crosses it.
    const std::size_t FillerSize = BufferSize - Shift;
    std::string Bytes;
    switch (static_cast<TLayout>(Layout % 4)) {
    case TLayout::AsItIs:
        Bytes = Payload;
        break;
    case TLayout::BehindLongLine:
        Bytes.assign(FillerSize, 'p');
        Bytes += Payload;
        break;
    case TLayout::BehindShortLines:
        // A line end of its own kind in every line of the filler; the cut
        // at FillerSize may fall inside a CR LF.
        while (Bytes.size() < FillerSize) {
            Bytes += "ab\r\ncd\nef\r";
        }
        Bytes.resize(FillerSize);
        Bytes += Payload;
        break;
    case TLayout::Repeated:
        while (!Payload.empty() && Bytes.size() < 2 * BufferSize + Shift) {
            Bytes += Payload;
        }
        break;
    }
    return Bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 2) {
        return 0;
    }
    const std::string Bytes =
        ShapeFile(Data[0], Data[1], kolvanta::fuzz::ViewBytes(Data + 2, Size - 2));
    const std::string Name = kolvanta::fuzz::ScratchFile("stream.csv");
    kolvanta::fuzz::WriteWholeFile(Name, Bytes);

    const std::string_view Expected = kolvanta::fuzz::CutAtCtrlZ(Bytes);
    auto Stream = std::make_unique<kolvanta::TextStream>();
    CheckProperty(kolvanta::OpenForReading(*Stream, Name) == kolvanta::TextResult::Ok,
                  "the file opens");
    std::string Spill;
    std::size_t Consumed = 0;
    while (!kolvanta::AtEnd(*Stream)) {
        CheckProperty(Consumed < Expected.size(), "nothing is read past the first Ctrl-Z");
        // Valid until the next stream operation, and checked before it.
        const std::string_view Line = kolvanta::ReadLine(*Stream, Spill);
        CheckProperty(Line.find_first_of("\r\n\x1A") == std::string_view::npos,
                      "a line holds no line-end byte");
        CheckProperty(Expected.substr(Consumed, Line.size()) == Line,
                      "the line is the next bytes of the file");
        Consumed += Line.size();
        const std::size_t LineEnd = kolvanta::fuzz::MeasureLineEnd(Expected, Consumed);
        CheckProperty(LineEnd > 0 || !Line.empty(),
                      "a line without a line end is the non-empty last line");
        Consumed += LineEnd;
    }
    CheckProperty(Consumed == Expected.size(),
                  "the lines and their line ends give back the bytes before the first Ctrl-Z");
    kolvanta::CloseStream(*Stream);
    CheckProperty(Stream->Mode == kolvanta::TStreamMode::Closed, "the stream is closed");
    return 0;
}
