// An input file of given bytes in a scratch folder of its own, open for
// reading at offsets as a conversion reads it, and the conversion of such
// bytes into a string: what the tables of the engine's tests run on.
#pragma once
#include "TestFiles.h"
#include "bytes/ByteSource.h"
#include "convert/TableConversion.h"
#include "platform/Platform.h"
#include "table/LineScanner.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvanta::testing_support {
class TScratchInput {
  public:
    explicit TScratchInput(std::string_view Bytes)
        : Scratch("kolvanta-input-"), Path(Scratch.Dir() / "input.csv"), Size(Bytes.size()) {
        Written = WriteFileBytes(Path, Bytes) &&
                  platform::OpenFileForReading(Path.string(), Handle) == TextResult::Ok;
    }
    TScratchInput(const TScratchInput&) = delete;
    TScratchInput& operator=(const TScratchInput&) = delete;
    ~TScratchInput() {
        if (Handle != platform::NoHandle) {
            (void)platform::CloseFile(Handle);
        }
    }
    // False when the file could not be written or opened.
    bool Ready() const { return Written; }
    TByteSource Source() const { return FileSource(Handle, Size); }

  private:
    TScratchDir Scratch;
    std::filesystem::path Path;
    std::size_t Size = 0;
    platform::THandle Handle = platform::NoHandle;
    bool Written = false;
};

// How a conversion cuts its input: chunk, window and output buffer sizes
// and threads.
struct TCut {
    std::size_t Chunk;
    std::size_t Window;
    std::size_t Buffer;
    unsigned Threads;
    // The writing pass on at most WritingThreadCap threads, as under the
    // default count.
    bool CappedWriters = false;
};

// The program's own sizes on one thread, then cuts so small that a chunk,
// window or buffer edge falls between nearly every two bytes, on two to
// four threads.
inline constexpr TCut EngineCuts[] = {
    {DefaultChunkSize, DefaultChunkSize + WindowSlack, DefaultOutputBuffer, 1},
    {1, SmallestWindow, 2, 2},
    {2, SmallestWindow + 1, 3, 3},
    {3, 7, 5, 4},
    {5, 16, 1, 4},
};

struct TConverted {
    TConversionOutcome Outcome;
    std::string Output;
};

// How a conversion reads its values: quoted values kept whole or not, widths
// counted in bytes or in terminal columns.
struct TReading {
    bool QuotedValues = false;
    TWidthRule Widths = TWidthRule::Bytes;
    TNumberRule Numbers = TNumberRule::Any;
    unsigned Comment = NoComment;
};

// The settings of a conversion cut as asked, its values read as asked.
inline TConversionSettings CutSettings(const TCut& Cut, const TReading& Reading = {}) {
    TConversionSettings Settings;
    Settings.QuotedValues = Reading.QuotedValues;
    Settings.Widths = Reading.Widths;
    Settings.Numbers = Reading.Numbers;
    Settings.Comment = Reading.Comment;
    Settings.Threads = Cut.Threads;
    Settings.CappedWriters = Cut.CappedWriters;
    Settings.ChunkSize = Cut.Chunk;
    Settings.WindowSize = Cut.Window;
    Settings.OutputBufferSize = Cut.Buffer;
    return Settings;
}

// Converts the open input into a string, cut as asked, with the block step
// asked for, its values read as asked.
inline TConverted ConvertCut(const TByteSource& Source, char Separator, bool SkipFirstLine,
                             const TCut& Cut, TBlockStep Step = TBlockStep::Chosen,
                             const TReading& Reading = {}) {
    TConversionSettings Settings = CutSettings(Cut, Reading);
    Settings.Step = Step;
    Settings.Separator = Separator;
    Settings.SkipFirstLine = SkipFirstLine;
    TConverted Converted;
    Converted.Outcome = ConvertSource(Source, TMemorySink{Converted.Output}, Settings, nullptr);
    return Converted;
}
} // namespace kolvanta::testing_support
