/*
 * Buffers text between callers and platform handles, reading by line and writing in blocks of
 * BufferSize. Failures pass through one shared pending result: a step records it, then either the
 * check hands it to the failure report or an open takes it and returns it to its caller. Reads
 * refill the buffer once Position reaches End, while writes gather bytes up to Position and hand
 * them on when the buffer is full, at a console statement's end, or on closing. The console
 * streams start out closed, so OpenConsoleStreams has to run before text is written to them.
 */
#include "textfile/TextStream.h"

#include "bytes/ByteScan.h"
#include "console/ProgressLine.h"
#include "textfile/FailureReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kolvanta {
namespace {
// The one pending result of the run.
TextResult Pending = TextResult::Ok;

// The console streams live for the whole process.
TextStream ConsoleOutput;
TextStream ConsoleError;

void SetResult(TextResult Result) {
    Pending = Result;
}

// The automatic check after every operation but the two opens.
void CheckResult() {
    if (Pending != TextResult::Ok) {
        const TextResult Failed = Pending;
        // Cleared before the report starts, so that a check reached while reporting would not find
        // the same failure again.
        Pending = TextResult::Ok;
        ReportFailure(Failed);
    }
}

// Empties the pending result as it hands it over; a failed open that left it set would be reported
// by the next checked operation.
TextResult TakeResult() {
    const TextResult Result = Pending;
    Pending = TextResult::Ok;
    return Result;
}

// Reads the next block; false when nothing more could be read.
bool Refill(TextStream& Stream) {
    std::size_t BytesRead = 0;
    const TextResult Code =
        platform::ReadBlock(Stream.Handle, Stream.Buffer.data(), BufferSize, BytesRead);
    // Position and End are set before the result is checked, so they describe the new block even
    // when the read failed. The old block is overwritten, and with it any line view that pointed
    // into it.
    Stream.Position = 0;
    Stream.End = BytesRead;
    Stream.BytesRead += BytesRead;
    if (Code != TextResult::Ok) {
        SetResult(Code);
        CheckResult();
    }
    return BytesRead > 0;
}

// Hands the waiting bytes to the platform in one write; the buffer is empty
// afterwards whatever happened.
void WriteOut(TextStream& Stream) {
    if (Stream.Position == 0) {
        return;
    }
    // Nothing reaches the console on the same line as the progress line.
    if (Stream.IsConsole) {
        ClearProgress();
    }
    const TextResult Code =
        platform::WriteBlock(Stream.Handle, Stream.Buffer.data(), Stream.Position);
    // Reset after a failure too: AppendBytes needs the room to go on, and the same bytes must not
    // go out twice.
    Stream.Position = 0;
    if (Code != TextResult::Ok) {
        // Any write failure is recorded as DiskFull, whatever code the platform gave. It only
        // becomes pending here; the caller decides when to check it.
        SetResult(TextResult::DiskFull);
    }
}

// Appends bytes as they are, piece by piece, writing out each full buffer
// first.
void AppendBytes(TextStream& Stream, const char* Data, std::size_t Size) {
    // With 65530 bytes waiting and 10 to add, the first piece is 6 bytes, the full buffer is
    // written out, and the other 4 land at its start. A buffer filled exactly to the end stays
    // unwritten until the next append, a flush or the close.
    for (std::size_t Done = 0; Done < Size;) {
        if (Stream.Position == BufferSize) {
            WriteOut(Stream);
            CheckResult();
        }
        const std::size_t Piece = std::min(Size - Done, BufferSize - Stream.Position);
        std::memcpy(Stream.Buffer.data() + Stream.Position, Data + Done, Piece);
        Stream.Position += Piece;
        Done += Piece;
    }
}

bool CheckWriting(TextStream& Stream) {
    if (Stream.Mode == TStreamMode::Writing) {
        return true;
    }
    SetResult(Stream.Mode == TStreamMode::Reading ? TextResult::NotOpenForOutput
                                                  : TextResult::NotOpen);
    CheckResult();
    return false;
}

bool CheckReading(TextStream& Stream) {
    if (Stream.Mode == TStreamMode::Reading) {
        return true;
    }
    SetResult(Stream.Mode == TStreamMode::Writing ? TextResult::NotOpenForInput
                                                  : TextResult::NotOpen);
    CheckResult();
    return false;
}

// Closes without the check; the caller decides what to do with the result.
void CloseQuietly(TextStream& Stream) {
    if (Stream.Mode == TStreamMode::Writing) {
        WriteOut(Stream);
    }
    if (!platform::IsStandardHandle(Stream.Handle)) {
        const TextResult Code = platform::CloseFile(Stream.Handle);
        // A failure to write the last bytes is already pending at this point and wins over a
        // failure to close.
        if (Code != TextResult::Ok && Pending == TextResult::Ok) {
            SetResult(Code);
        }
    }
    Stream.Handle = platform::NoHandle;
    Stream.Mode = TStreamMode::Closed;
    Stream.Position = 0;
    Stream.End = 0;
}

void PrepareForOpen(TextStream& Stream, TStreamMode Mode) {
    if (Stream.Mode != TStreamMode::Closed) {
        CloseQuietly(Stream);
        // A failure in closing the previous file is reported here, so that it cannot pass for the
        // result of the new open.
        CheckResult();
    }
    Stream.Mode = Mode;
    Stream.Position = 0;
    Stream.End = 0;
    Stream.BytesRead = 0;
    Stream.IsConsole = false;
}

void OpenConsole(TextStream& Stream, platform::THandle Handle) {
    Stream.Mode = TStreamMode::Writing;
    Stream.Handle = Handle;
    Stream.Position = 0;
    Stream.IsConsole = true;
}

// The texts of the named result codes; any other code is reported by number.
struct TResultMessage {
    TextResult Code;
    const char* Text;
};
constexpr TResultMessage ResultMessages[] = {
    {TextResult::FileNotFound, "File not found"},
    {TextResult::InvalidFileName, "Invalid filename"},
    {TextResult::TooManyOpenFiles, "Too many open files"},
    {TextResult::AccessDenied, "Access denied"},
    {TextResult::InvalidHandle, "Invalid file handle"},
    {TextResult::InvalidDrive, "Invalid drive specified"},
    {TextResult::ReadPastEnd, "Read past end of file"},
    {TextResult::DiskFull, "Disk Full"},
    {TextResult::NotAssigned, "File not assigned"},
    {TextResult::NotOpen, "File not open"},
    {TextResult::NotOpenForInput, "File not open for input"},
    {TextResult::NotOpenForOutput, "File not open for output"},
    {TextResult::InvalidInput, "Invalid input"},
};
} // namespace

TextStream::~TextStream() {
    if (Mode != TStreamMode::Closed && !platform::IsStandardHandle(Handle)) {
        static_cast<void>(platform::CloseFile(Handle));
    }
}

std::size_t FormatResultMessage(TextResult Code, char* Out, std::size_t Capacity) {
    const char* Text = nullptr;
    for (const TResultMessage& Known : ResultMessages) {
        if (Known.Code == Code) {
            Text = Known.Text;
            break;
        }
    }
    const int Length = Text != nullptr
                           ? std::snprintf(Out, Capacity, "%s", Text)
                           : std::snprintf(Out, Capacity, "Unknown Run-Time error : %3.3u",
                                           static_cast<unsigned>(Code));
    // snprintf returns the length the whole text would have had, so a cut text is counted as the
    // Capacity - 1 characters stored. An unlisted code is padded to three digits: 7 prints as 007.
    return Length < 0 ? 0 : std::min(static_cast<std::size_t>(Length), Capacity - 1);
}

TextResult OpenForReading(TextStream& Stream, const std::string& Name) {
    PrepareForOpen(Stream, TStreamMode::Reading);
    const TextResult Code = platform::OpenFileForReading(Name, Stream.Handle);
    if (Code != TextResult::Ok) {
        // PrepareForOpen has already set the mode; left that way, later operations would pass
        // their mode check without an open file.
        Stream.Mode = TStreamMode::Closed;
        SetResult(Code);
    }
    return TakeResult();
}

namespace {
TextResult OpenForWritingWith(TextStream& Stream, const std::string& Name,
                              TextResult (*Open)(const std::string&, platform::THandle&)) {
    PrepareForOpen(Stream, TStreamMode::Writing);
    const TextResult Code = Open(Name, Stream.Handle);
    if (Code != TextResult::Ok) {
        Stream.Mode = TStreamMode::Closed;
        SetResult(Code);
    }
    return TakeResult();
}
} // namespace

TextResult CreateForWriting(TextStream& Stream, const std::string& Name) {
    return OpenForWritingWith(Stream, Name, platform::CreateFileForWriting);
}

TextResult OpenForReplacing(TextStream& Stream, const std::string& Name) {
    return OpenForWritingWith(Stream, Name, platform::OpenFileForReplacing);
}

void CheckOpenResult(TextResult Result) {
    SetResult(Result);
    CheckResult();
}

// Looks at the next byte without consuming it, refilling first if the block is used up, which ends
// the life of a view ReadLine gave out. A stream not open for reading counts as ended.
bool AtEnd(TextStream& Stream) {
    if (!CheckReading(Stream)) {
        return true;
    }
    if (Stream.Position >= Stream.End && !Refill(Stream)) {
        return true;
    }
    return Stream.Buffer[Stream.Position] == CtrlZ;
}

// A line that lies within one block is returned as a view into the buffer, without copying. One
// that crosses blocks is gathered: "ab" at the end of a block goes to Spill, and "cd" from the
// next makes it "abcd". An empty view can be an empty line or the end of input; AtEnd tells them
// apart.
std::string_view ReadLine(TextStream& Stream, std::string& Spill) {
    if (!CheckReading(Stream)) {
        return {};
    }
    Spill.clear();
    std::string_view Line;
    bool InSpill = false;
    bool Found = false;
    while (!Found) {
        if (Stream.Position >= Stream.End && !Refill(Stream)) {
            // Input that ends without a line end still delivers the bytes gathered so far as its
            // last line.
            break;
        }
        const char* Start = Stream.Buffer.data() + Stream.Position;
        const char* Stop = Stream.Buffer.data() + Stream.End;
        const char* Hit = FindLineEnd(Start, Stop);
        Found = Hit != Stop;
        Stream.Position += static_cast<std::size_t>(Hit - Start);
        if (Found && !InSpill) {
            Line = std::string_view(Start, static_cast<std::size_t>(Hit - Start));
        } else {
            Spill.append(Start, Hit);
            InSpill = true;
        }
    }
    if (InSpill) {
        Line = Spill;
    }
    if (!Found) {
        return Line;
    }
    // Consume the line end. A CR may be the last byte of a block; its LF, if
    // any, comes with the next refill, so the pair is judged only after
    // refilling, and a line still in the buffer is saved before that.
    const char Ending = Stream.Buffer[Stream.Position];
    // Ctrl-Z is not consumed, so AtEnd stays true and further reads give empty lines.
    if (Ending == CtrlZ) {
        return Line;
    }
    ++Stream.Position;
    if (Ending == '\r') {
        if (Stream.Position >= Stream.End) {
            if (!InSpill) {
                Spill.assign(Line);
                Line = Spill;
            }
            if (!Refill(Stream)) {
                return Line;
            }
        }
        // Only an LF right after a CR belongs to the same line end: "a\r\nb" holds two lines,
        // while "a\n\rb" holds three, the middle one empty.
        if (Stream.Buffer[Stream.Position] == '\n') {
            ++Stream.Position;
        }
    }
    return Line;
}

void WriteText(TextStream& Stream, std::string_view Text) {
    if (!CheckWriting(Stream) || Text.empty()) {
        return;
    }
    if (Stream.IsConsole && platform::ConsoleNeedsConversion()) {
        // Text without a byte above 0x7F skips the conversion and the string it needs.
        const bool Ascii =
            std::all_of(Text.begin(), Text.end(), [](char Byte) { return (Byte & 0x80) == 0; });
        if (!Ascii) {
            std::string Converted;
            platform::ConvertForConsole(Text, Converted);
            AppendBytes(Stream, Converted.data(), Converted.size());
            return;
        }
    }
    AppendBytes(Stream, Text.data(), Text.size());
}

void WriteChar(TextStream& Stream, char Byte) {
    if (CheckWriting(Stream)) {
        AppendBytes(Stream, &Byte, 1);
    }
}

// Fills the digits from the back of the array: -42 puts 2, 4 and the sign in the last three
// places, and those are appended. The longest value takes 20 characters, a sign and 19 digits.
void WriteInteger(TextStream& Stream, std::int64_t Value) {
    if (!CheckWriting(Stream)) {
        return;
    }
    char Digits[24];
    std::size_t Start = sizeof Digits;
    // Work on the magnitude as unsigned so that the smallest value has one.
    std::uint64_t Magnitude =
        Value < 0 ? ~static_cast<std::uint64_t>(Value) + 1 : static_cast<std::uint64_t>(Value);
    // Runs at least once, so that zero yields a digit.
    do {
        Digits[--Start] = static_cast<char>('0' + Magnitude % 10);
        Magnitude /= 10;
    } while (Magnitude != 0);
    if (Value < 0) {
        Digits[--Start] = '-';
    }
    AppendBytes(Stream, Digits + Start, sizeof Digits - Start);
}

// Only console streams are written out here; a file's bytes keep waiting for a full buffer or the
// close.
void EndWrite(TextStream& Stream) {
    if (CheckWriting(Stream) && Stream.IsConsole) {
        WriteOut(Stream);
        CheckResult();
    }
}

void EndLine(TextStream& Stream) {
    if (CheckWriting(Stream)) {
        AppendBytes(Stream, "\r\n", 2);
        EndWrite(Stream);
    }
}

void CloseStream(TextStream& Stream) {
    if (Stream.Mode == TStreamMode::Closed) {
        SetResult(TextResult::NotOpen);
    } else {
        CloseQuietly(Stream);
    }
    // Checked once the stream is already marked closed, so a failed close leaves no handle behind
    // in it.
    CheckResult();
}

TextStream& StandardOutput() {
    return ConsoleOutput;
}

TextStream& StandardError() {
    return ConsoleError;
}

void OpenConsoleStreams() {
    OpenConsole(ConsoleOutput, platform::StandardOutputHandle());
    OpenConsole(ConsoleError, platform::StandardErrorHandle());
}

void FlushConsoleStreams() {
    ClearProgress();
    for (TextStream* Stream : {&ConsoleOutput, &ConsoleError}) {
        if (Stream->Mode == TStreamMode::Writing && Stream->Position > 0) {
            // Writes directly and not through WriteOut, so that a failure here leaves no pending
            // result.
            static_cast<void>(
                platform::WriteBlock(Stream->Handle, Stream->Buffer.data(), Stream->Position));
            Stream->Position = 0;
        }
    }
}
} // namespace kolvanta
