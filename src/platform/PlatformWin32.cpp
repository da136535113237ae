// The Windows implementation of the operating-system layer.
#include "platform/PlatformWin32.h"

#include "platform/FaultSeam.h"
#include "platform/Platform.h"
#include "platform/StopGate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The shell's declarations build on windows.h.
#include <shellapi.h>

namespace kolvanta::platform {
namespace {
// The console's output code page, taken once at start-up; 0 when the process
// has no console.
UINT ConsoleCodePage = 0;

// How many columns of the status line a console interrupt erases; 0 when
// none is drawn. The control handler runs on a thread of its own, so it is
// an atomic.
std::atomic<std::size_t> ColumnsToErase{0};

// CR and as many blanks as may ever be erased; the closing CR is written on
// its own.
constexpr auto ErasingBlanks = [] {
    std::array<char, 1 + MostColumnsErasedOnInterrupt> Bytes{};
    Bytes.fill(' ');
    Bytes[0] = '\r';
    return Bytes;
}();

// The file that ReserveFileSpace last set disk aside for, which a stop
// gives back, or NoHandle. Files are emptied on opening here, so a stop has
// no old content to cut.
std::atomic<THandle> ReservedOutput{NoHandle};

// The run's output on a disk, written through the gate (StopGate.h), or
// NoHandle; and whether a stop has begun, which only the first goes on
// with.
std::atomic<THandle> GatedOutput{NoHandle};
TStopGate OutputGate;
std::atomic<bool> StopBegun{false};

void LookAfterOutput(bool Interrupted);

// A thread that may not go on: a stop has begun elsewhere and ends the
// process.
[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        Sleep(INFINITE);
    }
}

// Begins a stop, on the thread of the control handler or of ExitProcess,
// which may wait: false when another began first. A write under way is
// waited for; its writer waits for the end once it is in.
bool BeginStopHere() {
    if (StopBegun.exchange(true)) {
        return false;
    }
    if (GatedOutput.load() != NoHandle && BeginStop(OutputGate) == TStopStart::WriterCuts) {
        while (WriteUnderWay(OutputGate)) {
            Sleep(1);
        }
    }
    return true;
}

// Erases the status line, looks after the output once no write of it is
// under way, and hands the event on: returning FALSE lets the system's own
// handler end the process, with the status it always had. The handler runs
// on a thread of its own; a second event waits for the first to end the
// process.
BOOL WINAPI EraseOnControl(DWORD Event) {
    if (Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT || Event == CTRL_CLOSE_EVENT) {
        if (!BeginStopHere()) {
            WaitForTheEnd();
        }
        const DWORD Columns = static_cast<DWORD>(ColumnsToErase.load());
        if (Columns > 0) {
            const HANDLE Console = GetStdHandle(STD_ERROR_HANDLE);
            DWORD Written = 0;
            WriteFile(Console, ErasingBlanks.data(), 1 + Columns, &Written, nullptr);
            WriteFile(Console, "\r", 1, &Written, nullptr);
        }
        LookAfterOutput(true);
    }
    return FALSE;
}

// One system call moves at most this many bytes, well inside a DWORD.
constexpr std::size_t MaxTransfer = 1u << 30;

// The largest result code; it stands for error numbers that do not fit.
constexpr std::uint16_t LargestCode = 0xFFFF;

struct TOwnedHandle {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    explicit TOwnedHandle(HANDLE Opened) : Handle(Opened) {}
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    ~TOwnedHandle() {
        if (Handle != INVALID_HANDLE_VALUE) {
            CloseHandle(Handle);
        }
    }
};

struct TLocalFree {
    void operator()(LPWSTR* Block) const { LocalFree(Block); }
};

HANDLE ToSystem(THandle Handle) {
    return reinterpret_cast<HANDLE>(Handle);
}
THandle FromSystem(HANDLE Handle) {
    return reinterpret_cast<THandle>(Handle);
}

// The end of the piece of Text that starts at Start: at most ConversionPiece
// bytes, never cutting a well-formed character in two.
std::size_t PieceEnd(std::string_view Text, std::size_t Start) {
    std::size_t End = std::min(Text.size(), Start + ConversionPiece);
    for (int Step = 0; Step < 3 && End < Text.size() && End > Start + 1 &&
                       (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80;
         ++Step) {
        --End;
    }
    return End;
}

// Decodes UTF-8 into Wide, replacing its contents. Without
// MB_ERR_INVALID_CHARS a malformed sequence becomes U+FFFD.
void DecodeUtf8(std::string_view Text, std::wstring& Wide) {
    Wide.clear();
    if (Text.empty()) {
        return;
    }
    const int Size = static_cast<int>(Text.size());
    const int Length = MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, nullptr, 0);
    if (Length <= 0) {
        return;
    }
    Wide.resize(static_cast<std::size_t>(Length));
    MultiByteToWideChar(CP_UTF8, 0, Text.data(), Size, Wide.data(), Length);
}

// Encodes UTF-16 into the code page and appends it; false when Windows
// cannot convert into that code page.
bool EncodeWide(std::wstring_view Wide, UINT CodePage, std::string& Out) {
    if (Wide.empty()) {
        return true;
    }
    const int Size = static_cast<int>(Wide.size());
    const int Length =
        WideCharToMultiByte(CodePage, 0, Wide.data(), Size, nullptr, 0, nullptr, nullptr);
    if (Length <= 0) {
        return false;
    }
    const std::size_t Mark = Out.size();
    Out.resize(Mark + static_cast<std::size_t>(Length));
    WideCharToMultiByte(CodePage, 0, Wide.data(), Size, Out.data() + Mark, Length, nullptr,
                        nullptr);
    return true;
}

// The UTF-16 name for a system call. False for a name the system would take
// shorter than it is: one holding a zero byte, or too long to measure.
bool TakeName(const std::string& Name, std::wstring& Wide) {
    if (Name.size() > static_cast<std::size_t>(INT_MAX / 2) ||
        Name.find('\0') != std::string::npos) {
        return false;
    }
    Wide = WideFileName(Name);
    return true;
}

// Looks at what a name leads to, following symbolic links and junctions.
// Asking for the attributes alone lets this open a file that others hold
// open without sharing, and a directory.
bool ReadFileInformation(const std::wstring& Name, BY_HANDLE_FILE_INFORMATION& Info) {
    const TOwnedHandle File(CreateFileW(
        Name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return File.Handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(File.Handle, &Info);
}

bool IsUnicodeCodePage(UINT CodePage) {
    switch (CodePage) {
    case 1200:
    case 1201:
    case 12000:
    case 12001:
    case 65000:
    case CP_UTF8:
        return true;
    default:
        return false;
    }
}

// A console with a Unicode code page may report fewer bytes than it took,
// counting characters rather than bytes; its short counts are not failures.
bool TakesShortCounts(HANDLE Handle) {
    DWORD Mode = 0;
    return GetConsoleMode(Handle, &Mode) && IsUnicodeCodePage(GetConsoleOutputCP());
}

std::string EncodeUtf8(std::wstring_view Wide) {
    std::string Text;
    // Into UTF-8 every conversion succeeds; a lone surrogate becomes U+FFFD.
    EncodeWide(Wide, CP_UTF8, Text);
    return Text;
}
} // namespace

TextResult MapSystemError(unsigned long Error) {
    if (Error >= 19 && Error <= 31) {
        return static_cast<TextResult>(Error + 131);
    }
    switch (Error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_DIR_NOT_EMPTY:
    case ERROR_ALREADY_EXISTS:
        return TextResult::AccessDenied;
    case ERROR_DISK_FULL:
        return TextResult::DiskFull;
    case ERROR_FILENAME_EXCED_RANGE:
        return TextResult::InvalidFileName;
    default:
        break;
    }
    // A failure that names no error must not read as success, and a number
    // beyond 16 bits must not wrap round onto a known code.
    if (Error == 0 || Error > LargestCode) {
        return static_cast<TextResult>(LargestCode);
    }
    return static_cast<TextResult>(Error);
}

std::wstring WideFileName(std::string_view Name) {
    std::wstring Wide;
    DecodeUtf8(Name, Wide);
    std::replace(Wide.begin(), Wide.end(), L'/', L'\\');
    return Wide;
}

void ConvertToCodePage(std::string_view Text, unsigned CodePage, std::string& Out) {
    std::wstring Wide;
    for (std::size_t Start = 0; Start < Text.size();) {
        const std::size_t End = PieceEnd(Text, Start);
        const std::string_view Piece = Text.substr(Start, End - Start);
        DecodeUtf8(Piece, Wide);
        if (!EncodeWide(Wide, CodePage, Out)) {
            Out.append(Piece);
        }
        Start = End;
    }
}

std::vector<std::string> SplitCommandLine(const std::wstring& CommandLine) {
    int Count = 0;
    const std::unique_ptr<LPWSTR, TLocalFree> Split(
        CommandLineToArgvW(CommandLine.c_str(), &Count));
    // Splitting can fail only for want of memory.
    if (!Split) {
        throw std::bad_alloc();
    }
    std::vector<std::string> Arguments;
    for (int Index = 1; Index < Count; ++Index) {
        Arguments.push_back(EncodeUtf8(Split.get()[Index]));
    }
    return Arguments;
}

void StartProcess() {
    ConsoleCodePage = GetConsoleOutputCP();
    // A drive without a medium should fail the open with an error number,
    // not stop the run with a dialog box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SetConsoleCtrlHandler(EraseOnControl, TRUE);
    // Nothing to set for binary output: every stream writes straight to the
    // system handles, so the C runtime's text mode never gets to turn LF
    // into CR LF, and what the program writes reaches the console or the
    // file byte for byte. Nor anything to warm up for the failure report:
    // the call chain is taken by the system without loading or allocating.
}

// The arguments come from the process's UTF-16 command line, not from the
// C runtime's copy in the ANSI code page, which loses characters.
std::vector<std::string> ProcessArguments(int, char**) {
    return SplitCommandLine(GetCommandLineW());
}

const TNameRule& NameRule() {
    return WindowsNameRule;
}

bool IsUsableFolder(const std::string& Name) {
    std::wstring Wide;
    if (!TakeName(Name, Wide)) {
        return false;
    }
    const DWORD Attributes = GetFileAttributesW(Wide.c_str());
    // A folder's read-only mark says nothing about creating files in it.
    return Attributes != INVALID_FILE_ATTRIBUTES && (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& Name) {
    std::wstring Wide;
    if (!TakeName(Name, Wide)) {
        return false;
    }
    const DWORD Attributes = GetFileAttributesW(Wide.c_str());
    if (Attributes == INVALID_FILE_ATTRIBUTES) {
        // Only an entry that is there can be in use by another process.
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    if ((Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return (Attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    }
    // The attributes are the link's own; what counts is its target.
    BY_HANDLE_FILE_INFORMATION Info;
    return ReadFileInformation(Wide, Info) &&
           (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool SameFile(const std::string& First, const std::string& Second) {
    std::wstring FirstWide, SecondWide;
    BY_HANDLE_FILE_INFORMATION FirstInfo, SecondInfo;
    return TakeName(First, FirstWide) && TakeName(Second, SecondWide) &&
           ReadFileInformation(FirstWide, FirstInfo) &&
           ReadFileInformation(SecondWide, SecondInfo) &&
           FirstInfo.dwVolumeSerialNumber == SecondInfo.dwVolumeSerialNumber &&
           FirstInfo.nFileIndexHigh == SecondInfo.nFileIndexHigh &&
           FirstInfo.nFileIndexLow == SecondInfo.nFileIndexLow;
}

namespace {
// Opens Name with the given access, letting others only read it meanwhile.
TextResult OpenSharingReads(const std::string& Name, DWORD Access, DWORD Disposition, DWORD Flags,
                            THandle& Handle) {
    Handle = NoHandle;
    if (int Error = 0; FaultStrikes(TPlatformCall::Open, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    std::wstring Wide;
    if (!TakeName(Name, Wide)) {
        return MapSystemError(ERROR_INVALID_NAME);
    }
    const HANDLE File =
        CreateFileW(Wide.c_str(), Access, FILE_SHARE_READ, nullptr, Disposition, Flags, nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        return MapSystemError(GetLastError());
    }
    Handle = FromSystem(File);
    return TextResult::Ok;
}
} // namespace

TextResult OpenFileForReading(const std::string& Name, THandle& Handle) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory is refused (access
    // denied), as it must be.
    return OpenSharingReads(Name, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, Handle);
}

TextResult CreateFileForWriting(const std::string& Name, THandle& Handle) {
    // CREATE_ALWAYS on an existing file succeeds and leaves
    // ERROR_ALREADY_EXISTS behind; only a failed call's error counts.
    return OpenSharingReads(Name, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, Handle);
}

TextResult OpenFileForReplacing(const std::string& Name, THandle& Handle) {
    // Emptied at once: CREATE_ALWAYS is how a file is replaced here, with
    // its refusals (a hidden or system file) as they are.
    const TextResult Opened = CreateFileForWriting(Name, Handle);
    if (Opened == TextResult::Ok && GetFileType(ToSystem(Handle)) == FILE_TYPE_DISK) {
        ResetStopGate(OutputGate);
        GatedOutput.store(Handle);
    }
    return Opened;
}

TextResult EmptyFile(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Empty, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    const HANDLE File = ToSystem(Handle);
    LARGE_INTEGER Start{};
    if (!SetFilePointerEx(File, Start, nullptr, FILE_BEGIN) || !SetEndOfFile(File)) {
        return MapSystemError(GetLastError());
    }
    return TextResult::Ok;
}

namespace {
// Named, or where it is empty or longer than MAX_PATH the folder that
// GetTempPathW gives (from TMP, TEMP or the user's profile), with a
// separator at the end.
std::wstring TemporaryFolder(std::string_view Named) {
    std::wstring Folder;
    DecodeUtf8(Named, Folder);
    if (Folder.empty() || Folder.size() > MAX_PATH) {
        Folder.assign(MAX_PATH + 1, L'\0');
        const DWORD Length = GetTempPathW(MAX_PATH + 1, Folder.data());
        Folder.resize(Length <= MAX_PATH ? Length : 0);
    }
    if (!Folder.empty() && Folder.back() != L'\\' && Folder.back() != L'/') {
        Folder += L'\\';
    }
    return Folder;
}
} // namespace

TextResult CreateTemporaryFile(std::string_view Folder, THandle& Handle) {
    Handle = NoHandle;
    if (int Error = 0; FaultStrikes(TPlatformCall::Temporary, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    const std::wstring Path = TemporaryFolder(Folder);
    // The process number and the clock make the name unique to this run; a
    // name taken all the same is tried again with the next number.
    const unsigned long long Stamp =
        (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    constexpr int Attempts = 100;
    for (int Attempt = 0; Attempt < Attempts; ++Attempt) {
        const std::wstring Name = Path + L"kolvanta-" + std::to_wstring(Stamp) + L"-" +
                                  std::to_wstring(Attempt) + L".tmp";
        // Shared with no one, and deleted by the system when the last handle
        // goes, which a killed process's handles do too.
        const HANDLE File =
            CreateFileW(Name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (File != INVALID_HANDLE_VALUE) {
            Handle = FromSystem(File);
            return TextResult::Ok;
        }
        const DWORD Error = GetLastError();
        if (Error != ERROR_FILE_EXISTS && Error != ERROR_ALREADY_EXISTS) {
            return MapSystemError(Error);
        }
    }
    return MapSystemError(ERROR_FILE_EXISTS);
}

TextResult ReadBlock(THandle Handle, char* Buffer, std::size_t Size, std::size_t& BytesRead) {
    BytesRead = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::Read, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    DWORD Got = 0;
    const auto Wanted = static_cast<DWORD>(std::min(Size, MaxTransfer));
    if (ReadFile(ToSystem(Handle), Buffer, Wanted, &Got, nullptr)) {
        BytesRead = Got;
        return TextResult::Ok;
    }
    // A pipe whose writer has gone is at its end.
    const DWORD Error = GetLastError();
    return Error == ERROR_BROKEN_PIPE ? TextResult::Ok : MapSystemError(Error);
}

namespace {
// The disk the file holds, its size unchanged.
TextResult SetAllocation(HANDLE File, LONGLONG Size) {
    FILE_ALLOCATION_INFO Allocation{};
    Allocation.AllocationSize.QuadPart = Size;
    if (!SetFileInformationByHandle(File, FileAllocationInfo, &Allocation, sizeof Allocation)) {
        return MapSystemError(GetLastError());
    }
    return TextResult::Ok;
}

// Gives back the disk set aside beyond the file's size. Another thread may
// still be writing; a write that lands between the look at the size and
// the cut is cut too.
TextResult GiveBackSpace(HANDLE File) {
    FILE_STANDARD_INFO Info{};
    if (!GetFileInformationByHandleEx(File, FileStandardInfo, &Info, sizeof Info)) {
        return MapSystemError(GetLastError());
    }
    if (Info.AllocationSize.QuadPart <= Info.EndOfFile.QuadPart) {
        return TextResult::Ok;
    }
    return SetAllocation(File, Info.EndOfFile.QuadPart);
}

// What every stop does to the run's output, once no write of it is under
// way and none can begin: an interrupt cuts it after the last whole line
// written through the gate; and what ReserveFileSpace set aside beyond its
// size goes back.
void LookAfterOutput(bool Interrupted) {
    const THandle Gated = GatedOutput.load();
    const std::uint64_t LinesEnd = LinesEndOf(OutputGate);
    if (Interrupted && Gated != NoHandle && LinesEnd != UnknownLinesEnd) {
        FILE_END_OF_FILE_INFO End{};
        End.EndOfFile.QuadPart = static_cast<LONGLONG>(LinesEnd);
        SetFileInformationByHandle(ToSystem(Gated), FileEndOfFileInfo, &End, sizeof End);
    }
    const THandle Output = ReservedOutput.load();
    if (Output != NoHandle) {
        static_cast<void>(GiveBackSpace(ToSystem(Output)));
    }
}
} // namespace

TextResult ReserveFileSpace(THandle Handle, std::uint64_t Offset, std::uint64_t Size) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Reserve, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    const HANDLE File = ToSystem(Handle);
    FILE_STANDARD_INFO Info{};
    if (GetFileType(File) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(File, FileStandardInfo, &Info, sizeof Info)) {
        return TextResult::InvalidHandle;
    }
    constexpr std::uint64_t Largest = std::numeric_limits<LONGLONG>::max();
    if (Offset > Largest || Size > Largest - Offset) {
        return TextResult::InvalidParameter;
    }
    // The system keeps one allocation from the start of the file: a range
    // inside it is set aside already.
    const auto End = static_cast<LONGLONG>(Offset + Size);
    if (End > Info.AllocationSize.QuadPart) {
        const TextResult Set = SetAllocation(File, End);
        if (Set != TextResult::Ok) {
            return Set;
        }
        ReservedOutput.store(Handle);
    }
    return TextResult::Ok;
}

TextResult ReleaseFileSpace(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Release, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    // Only what was set aside here goes back: the rest of the allocation
    // is the system's own rounding, which some systems cannot be asked to
    // change at all.
    if (ReservedOutput.load() != Handle) {
        return TextResult::Ok;
    }
    return GiveBackSpace(ToSystem(Handle));
}

TextResult QueryFreeSpace(THandle Handle, std::uint64_t& FreeBytes, std::uint64_t& TotalBytes) {
    FreeBytes = 0;
    TotalBytes = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::FreeSpace, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    // The file's own name leads to the volume that holds it.
    const HANDLE File = ToSystem(Handle);
    std::wstring Name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetFinalPathNameByHandleW(File, Name.data(), static_cast<DWORD>(Name.size()), 0);
        if (Length == 0) {
            return MapSystemError(GetLastError());
        }
        if (Length < Name.size()) {
            Name.resize(Length);
            break;
        }
        // Too small: Length is the room the name needs, its end included.
        Name.assign(Length, L'\0');
    }
    std::wstring Volume(Name.size() + 1, L'\0');
    ULARGE_INTEGER Free{};
    ULARGE_INTEGER Total{};
    if (!GetVolumePathNameW(Name.c_str(), Volume.data(), static_cast<DWORD>(Volume.size())) ||
        !GetDiskFreeSpaceExW(Volume.c_str(), &Free, &Total, nullptr)) {
        return MapSystemError(GetLastError());
    }
    FreeBytes = Free.QuadPart;
    TotalBytes = Total.QuadPart;
    return TextResult::Ok;
}

TextResult WriteBlock(THandle Handle, const char* Data, std::size_t Size) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Write, Error)) {
        return TextResult::DiskFull;
    }
    // A process started without a standard output or error has no handle
    // there; what would go to it is simply not written.
    if (ToSystem(Handle) == nullptr || ToSystem(Handle) == INVALID_HANDLE_VALUE) {
        return TextResult::Ok;
    }
    while (Size > 0) {
        const auto Piece = static_cast<DWORD>(std::min(Size, MaxTransfer));
        DWORD Put = 0;
        if (!WriteFile(ToSystem(Handle), Data, Piece, &Put, nullptr)) {
            return TextResult::DiskFull;
        }
        if (Put < Piece && !TakesShortCounts(ToSystem(Handle))) {
            return TextResult::DiskFull;
        }
        Data += Piece;
        Size -= Piece;
    }
    return TextResult::Ok;
}

TextResult WriteBlockAt(const TOutputWrite&, THandle Handle, std::uint64_t Offset, const char* Data,
                        std::size_t Size) {
    if (GetFileType(ToSystem(Handle)) != FILE_TYPE_DISK) {
        return WriteBlock(Handle, Data, Size);
    }
    if (int Error = 0; FaultStrikes(TPlatformCall::Write, Error)) {
        return TextResult::DiskFull;
    }
    while (Size > 0) {
        const auto Piece = static_cast<DWORD>(std::min(Size, MaxTransfer));
        OVERLAPPED At{};
        At.Offset = static_cast<DWORD>(Offset);
        At.OffsetHigh = static_cast<DWORD>(Offset >> 32);
        DWORD Put = 0;
        if (!WriteFile(ToSystem(Handle), Data, Piece, &Put, &At) || Put != Piece) {
            return TextResult::DiskFull;
        }
        Data += Piece;
        Size -= Piece;
        Offset += Piece;
    }
    return TextResult::Ok;
}

// Only the run's output on a disk goes through the gate; a write to a pipe
// may wait for as long as its reader likes.
TOutputWrite::TOutputWrite(THandle Handle, std::uint64_t Lines) : LinesEnd(Lines) {
    if (Handle == NoHandle || GatedOutput.load() != Handle) {
        return;
    }
    if (!EnterWrite(OutputGate, Lines)) {
        WaitForTheEnd();
    }
    Held = true;
}

// A stop that came meanwhile waits for this thread to leave and then cuts
// the output; this thread waits for the end.
TOutputWrite::~TOutputWrite() {
    if (Held && !LeaveWrite(OutputGate, LinesEnd)) {
        WaitForTheEnd();
    }
}

TextResult CloseFile(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Close, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    // A run that wrote less than it set aside gives the rest back here.
    THandle Guarded = Handle;
    if (ReservedOutput.compare_exchange_strong(Guarded, NoHandle)) {
        static_cast<void>(GiveBackSpace(ToSystem(Handle)));
    }
    Guarded = Handle;
    GatedOutput.compare_exchange_strong(Guarded, NoHandle);
    return CloseHandle(ToSystem(Handle)) ? TextResult::Ok : MapSystemError(GetLastError());
}

TextResult ReadBlockAt(THandle Handle, std::uint64_t Offset, char* Buffer, std::size_t Size,
                       std::size_t& BytesRead) {
    BytesRead = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::ReadAt, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    OVERLAPPED At{};
    At.Offset = static_cast<DWORD>(Offset & 0xFFFFFFFFu);
    At.OffsetHigh = static_cast<DWORD>(Offset >> 32);
    DWORD Got = 0;
    const auto Wanted = static_cast<DWORD>(std::min(Size, MaxTransfer));
    if (ReadFile(ToSystem(Handle), Buffer, Wanted, &Got, &At)) {
        BytesRead = Got;
        return TextResult::Ok;
    }
    // Reading at or past the end of a file is no failure, only nothing.
    const DWORD Error = GetLastError();
    return Error == ERROR_HANDLE_EOF ? TextResult::Ok : MapSystemError(Error);
}

TextResult QueryFileFacts(THandle Handle, TFileFacts& Facts) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Facts, Error)) {
        return MapSystemError(static_cast<DWORD>(Error));
    }
    const HANDLE File = ToSystem(Handle);
    Facts = TFileFacts{};
    const DWORD Type = GetFileType(File);
    if (Type != FILE_TYPE_DISK) {
        // A pipe, a console or a device: read once, as it comes.
        return Type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR
                   ? MapSystemError(GetLastError())
                   : TextResult::Ok;
    }
    BY_HANDLE_FILE_INFORMATION Info;
    if (!GetFileInformationByHandle(File, &Info)) {
        return MapSystemError(GetLastError());
    }
    Facts.IsRegular = (Info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    Facts.Size = (static_cast<std::uint64_t>(Info.nFileSizeHigh) << 32) | Info.nFileSizeLow;
    Facts.Modified = (static_cast<std::uint64_t>(Info.ftLastWriteTime.dwHighDateTime) << 32) |
                     Info.ftLastWriteTime.dwLowDateTime;
    return TextResult::Ok;
}

unsigned UsableProcessorCount() {
    const DWORD Count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return Count > 0 ? static_cast<unsigned>(Count) : 1;
}

bool MayStartThread() {
    int Error = 0;
    return !FaultStrikes(TPlatformCall::Thread, Error);
}

namespace {
// The stack a helper reserves; the system gives it back when the thread
// ends.
constexpr std::size_t HelperStackSize = std::size_t{256} << 10;

DWORD WINAPI RunHelperBody(void* Start) {
    const THelperThread& Thread = *static_cast<const THelperThread*>(Start);
    Thread.Body(Thread.Context);
    return 0;
}
} // namespace

bool StartHelperThread(THelperThread& Thread, THelperBody Body, void* Context) {
    if (!MayStartThread()) {
        return false;
    }
    Thread = THelperThread{Body, Context, 0, nullptr};
    const HANDLE Started = CreateThread(nullptr, HelperStackSize, RunHelperBody, &Thread,
                                        STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (Started == nullptr) {
        Thread = THelperThread{};
        return false;
    }
    Thread.Thread = reinterpret_cast<std::uintptr_t>(Started);
    return true;
}

void JoinHelperThread(THelperThread& Thread) {
    if (Thread.Thread == 0) {
        return;
    }
    const HANDLE Started = reinterpret_cast<HANDLE>(Thread.Thread);
    WaitForSingleObject(Started, INFINITE);
    CloseHandle(Started);
    Thread = THelperThread{};
}

std::optional<std::string> ReadEnvironmentVariable(std::string_view Name) {
    std::wstring WideName;
    DecodeUtf8(Name, WideName);
    std::wstring Value(64, L'\0');
    for (;;) {
        // An empty value and a missing one both give 0; only the error
        // tells them apart.
        SetLastError(ERROR_SUCCESS);
        const DWORD Length = GetEnvironmentVariableW(WideName.c_str(), Value.data(),
                                                     static_cast<DWORD>(Value.size()));
        if (Length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        // A value that did not fit gives the room it needs, its end included;
        // it may grow before the next call, which then asks again.
        if (Length < Value.size()) {
            Value.resize(Length);
            return EncodeUtf8(Value);
        }
        Value.assign(Length, L'\0');
    }
}

THandle StandardOutputHandle() {
    return FromSystem(GetStdHandle(STD_OUTPUT_HANDLE));
}
THandle StandardErrorHandle() {
    return FromSystem(GetStdHandle(STD_ERROR_HANDLE));
}
bool IsStandardHandle(THandle Handle) {
    return Handle == FromSystem(GetStdHandle(STD_INPUT_HANDLE)) ||
           Handle == FromSystem(GetStdHandle(STD_OUTPUT_HANDLE)) ||
           Handle == FromSystem(GetStdHandle(STD_ERROR_HANDLE));
}

bool ConsoleNeedsConversion() {
    return ConsoleCodePage != 0 && ConsoleCodePage != CP_UTF8;
}

void ConvertForConsole(std::string_view Text, std::string& Out) {
    ConvertToCodePage(Text, ConsoleCodePage, Out);
}

bool StandardErrorIsTerminal() {
    // Only a console has a mode; a file or a pipe makes the call fail.
    DWORD Mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &Mode) != 0;
}

std::size_t StandardErrorColumns() {
    CONSOLE_SCREEN_BUFFER_INFO Info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &Info)) {
        return 0;
    }
    // The visible window, not the buffer, which may be far wider.
    const int Columns = Info.srWindow.Right - Info.srWindow.Left + 1;
    return Columns > 0 ? static_cast<std::size_t>(Columns) : 0;
}

void EraseOnInterrupt(std::size_t Columns) {
    ColumnsToErase.store(std::min(Columns, MostColumnsErasedOnInterrupt));
}

std::uint64_t MonotonicMilliseconds() {
    return GetTickCount64();
}

std::string ExecutableDirectory() {
    // The buffer grows until the whole name fits; a name that was cut off
    // fills the buffer to its last unit.
    std::wstring Path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD Length =
            GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
        if (Length == 0) {
            return {};
        }
        if (Length < Path.size()) {
            Path.resize(Length);
            break;
        }
        if (Path.size() >= 32768) {
            return {};
        }
        Path.resize(Path.size() * 2);
    }
    const std::size_t Separator = Path.find_last_of(L"\\/");
    if (Separator == std::wstring::npos) {
        return {};
    }
    return EncodeUtf8(std::wstring_view(Path).substr(0, Separator));
}

int CaptureCallChain(void** Addresses, int Capacity) {
    // Older systems take fewer than 63 frames in one call; the report needs
    // far fewer.
    const int Frames = std::min(Capacity, 62);
    if (Frames <= 0) {
        return 0;
    }
    const int Captured =
        RtlCaptureStackBackTrace(0, static_cast<DWORD>(Frames), Addresses, nullptr);
    // Past the thread's start some unwinders give null frames; the chain
    // ends before the first.
    int Depth = 0;
    while (Depth < Captured && Addresses[Depth] != nullptr) {
        ++Depth;
    }
    return Depth;
}

void ExitProcess(int Status) {
    // The C runtime's _exit skips the exit handlers and leaves its buffers
    // alone, which is what the failure report needs.
    if (!BeginStopHere()) {
        WaitForTheEnd();
    }
    LookAfterOutput(false);
    _exit(Status);
}
} // namespace kolvanta::platform
