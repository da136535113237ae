// The thin layer over the operating system: files (read at offsets too, their
// facts, disk set aside for them, an unnamed temporary file) and the rule for
// taking their names apart, the existence test, the console handles, code
// page and width, the process arguments and environment, the processors the
// process may use, what an interrupt does, and the few process controls the
// failure report needs. Every result it returns is already a text-stream
// result code, mapped from the platform's own error numbers, so nothing above
// this layer knows which system it runs on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace kolvanta::platform {
// A file handle as the operating system gives it (a descriptor on POSIX, a
// HANDLE on Windows), held as an integer wide enough for either.
using THandle = std::intptr_t;
inline constexpr THandle NoHandle = -1;

// Result code of a file or stream operation. Platform errors without a name
// here keep numbers of their own (the Windows system error numbers, or the
// POSIX error numbers mapped by meaning), so a code may hold a value that no
// enumerator names.
enum class TextResult : std::uint16_t {
    Ok = 0,
    FileNotFound = 2,
    InvalidFileName = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidHandle = 6,
    InvalidDrive = 15,
    InvalidParameter = 87,
    ReadPastEnd = 100,
    DiskFull = 101,
    NotAssigned = 102,
    NotOpen = 103,
    NotOpenForInput = 104,
    NotOpenForOutput = 105,
    InvalidInput = 106,
    WriteProtected = 150,
    DriveNotReady = 152,
    ReadFault = 161,
};

// Prepares the process before anything else runs: points a closed standard
// handle at nothing harmful, so that no file the run opens takes its place,
// takes the console's code page once, keeps a write to a closed pipe from
// killing the process, has an interrupt erase the status line (see
// EraseOnInterrupt), and warms up whatever the failure report needs so
// that it can run later without allocating.
void StartProcess();

// The process arguments from number 1 on, as UTF-8 text.
std::vector<std::string> ProcessArguments(int ArgCount, char** ArgValues);

// How a name is taken apart: the bytes that end its directory part, and the
// bytes that mark an output name as carrying a path of its own.
struct TNameRule {
    std::string_view PathDelimiters;
    std::string_view OwnPathMarks;
};
// On POSIX only the slash parts directories; a backslash or a colon is an
// ordinary byte of a name there (times in log names, drive-like prefixes).
inline constexpr TNameRule PosixNameRule = {"/", "/"};
// On Windows the slash, the backslash and a drive's colon all end the
// directory part, but a colon alone ("C:out") keeps an output name beside
// the input.
inline constexpr TNameRule WindowsNameRule = {"/\\:", "/\\"};
// The rule of the system the program runs on.
const TNameRule& NameRule();

// True only for an existing entry that is not a directory; a symbolic link
// is judged by its target.
bool FileExists(const std::string& Name);

// True only for an existing folder (a symbolic link judged by its target)
// that the process may create files in.
bool IsUsableFolder(const std::string& Name);

// True when both names denote one existing file (the same device and inode,
// or the same volume and file index).
bool SameFile(const std::string& First, const std::string& Second);

// Opens an existing file for reading, or creates (truncating) a file for
// writing; other processes may read it meanwhile but not write it. Returns
// Ok and the handle, or a result code.
TextResult OpenFileForReading(const std::string& Name, THandle& Handle);
TextResult CreateFileForWriting(const std::string& Name, THandle& Handle);

// CreateFileForWriting, but what an existing file holds stays until
// EmptyFile cuts it: cutting a large file can take a while, which may then
// pass beside other work. (On Windows the file is emptied on opening.)
// The file opened last this way is the run's output, which a stop looks
// after (see EraseOnInterrupt and ExitProcess): until EmptyFile has cut it,
// a stop empties it, so that a run that ends early never leaves the old
// content behind.
TextResult OpenFileForReplacing(const std::string& Name, THandle& Handle);
TextResult EmptyFile(THandle Handle);

// Reads up to Size bytes. A closed pipe reads as the end of the file: Ok and
// BytesRead 0.
TextResult ReadBlock(THandle Handle, char* Buffer, std::size_t Size, std::size_t& BytesRead);

// Writes all Size bytes, or returns a result code: a short write is
// DiskFull. A standard handle the process was started without takes the
// bytes and drops them.
TextResult WriteBlock(THandle Handle, const char* Data, std::size_t Size);

// The run's output held for one write, by the one thread that writes it
// (the one whose turn it is): only while one is held is the output written
// (WriteBlockAt) or disk set aside for it (ReserveFileSpace). LinesEnd is
// where the output's last whole line ends before the write; the writer says
// where it ends after (LinesWrittenTo). A stop that comes while one is held
// leaves the output to it, and as it is given up the process ends as the
// stop would have ended it, the output cut after its last whole line. Once
// a stop has begun none is held any more: the thread that asks waits for
// the stop to end the process. For a handle that is not the run's output,
// or an output that is no regular file, it does nothing.
class TOutputWrite {
  public:
    TOutputWrite(THandle Handle, std::uint64_t LinesEnd);
    ~TOutputWrite();
    TOutputWrite(const TOutputWrite&) = delete;
    TOutputWrite& operator=(const TOutputWrite&) = delete;

    // The output holds whole lines up to End now.
    void LinesWrittenTo(std::uint64_t End) { LinesEnd = End; }

  private:
    bool Held = false;
    std::uint64_t LinesEnd = 0;
};

// Writes all Size bytes from byte Offset of the file on, as WriteBlock does,
// while the output is held for the write. A file that cannot be written at
// an offset (a pipe, a terminal) takes the bytes where it stands.
TextResult WriteBlockAt(const TOutputWrite& Held, THandle Handle, std::uint64_t Offset,
                        const char* Data, std::size_t Size);

// Closes the handle. For the run's output, what ReserveFileSpace set aside
// beyond its size goes back first, and a stop no longer looks after it.
TextResult CloseFile(THandle Handle);

// Sets the disk for the Size bytes from byte Offset on aside for a file,
// without changing its size, so that the writes that follow need not find
// room piece by piece. Only a hint: where the system or the file cannot, or
// the disk has no room, it returns a result code and nothing has changed.
// From a reservation on until CloseFile, a stop gives back whatever of it
// lies beyond the file's size, as ReleaseFileSpace does. For the run's
// output it is asked only while a TOutputWrite is held.
TextResult ReserveFileSpace(THandle Handle, std::uint64_t Offset, std::uint64_t Size);

// Gives back what ReserveFileSpace set aside beyond the file's size, for a
// file whose writing stopped short.
TextResult ReleaseFileSpace(THandle Handle);

// The bytes still free for this process (FreeBytes) and all the bytes
// (TotalBytes) of the file system that holds the file. Ok and both, or a
// result code.
TextResult QueryFreeSpace(THandle Handle, std::uint64_t& FreeBytes, std::uint64_t& TotalBytes);

// Creates a file that no name leads to, open for reading and writing and
// for no one else, in Folder (UTF-8), or where Folder is empty in the
// system's own temporary folder (/tmp on POSIX; on Windows the one
// GetTempPath gives, from TMP, TEMP or the user's profile). The system
// removes it when its handle is closed or the process ends, however it
// ends, so that it never outlives the run. Ok and the handle, or a result
// code (a full folder is DiskFull).
TextResult CreateTemporaryFile(std::string_view Folder, THandle& Handle);

// Reads up to Size bytes from byte Offset of a file on, whatever the
// handle's own position, so that several threads may read one handle at
// once. The handle's position afterwards is unspecified (Windows moves it),
// so a handle read this way is read only this way. BytesRead 0 with result
// Ok means Offset is at or past the end.
TextResult ReadBlockAt(THandle Handle, std::uint64_t Offset, char* Buffer, std::size_t Size,
                       std::size_t& BytesRead);

// What the conversion needs to know about an open input before it reads it
// twice: whether it is a regular file (not a pipe, a device or a socket), its
// size, and its last modification, which a second read compares with.
struct TFileFacts {
    bool IsRegular = false;
    std::uint64_t Size = 0;
    // Modification time in the system's own units; only compared.
    std::uint64_t Modified = 0;
};

// Ok and the facts, or a result code.
TextResult QueryFileFacts(THandle Handle, TFileFacts& Facts);

// The number of processors this process may run on: its CPU affinity where
// the system has one, at least 1.
unsigned UsableProcessorCount();

// Asked before each helper thread is started: always true, but for the
// fault tests' build, which can refuse a start as the system would (see
// FaultSeam.h). A refusal is taken like a thread that could not be started.
bool MayStartThread();

// A helper thread of a conversion and the stack it runs on, both started
// here. The stack is this layer's own and is given back when the thread is
// joined: a helper that has ended holds no address space, which a stack
// the C library keeps for its next thread would.
using THelperBody = void (*)(void* Context);
struct THelperThread {
    THelperBody Body = nullptr;
    void* Context = nullptr;
    std::uintptr_t Thread = 0;
    void* Stack = nullptr;
};

// Runs Body(Context) on a new thread of a small stack, enough for a scan,
// a failure report and an exception's unwinding; Thread stays where it is
// until it is joined. False, and nothing started, when MayStartThread
// refuses, when the stack's memory is refused or when the system starts no
// thread.
bool StartHelperThread(THelperThread& Thread, THelperBody Body, void* Context);

// Waits for a thread StartHelperThread started to end, and gives back its
// stack.
void JoinHelperThread(THelperThread& Thread);

// The value of the environment variable Name as UTF-8 text (on POSIX the
// bytes as they are); nothing when it is not set, an empty text when it is
// set to nothing. Only the run's settings read the environment, once.
std::optional<std::string> ReadEnvironmentVariable(std::string_view Name);

THandle StandardOutputHandle();
THandle StandardErrorHandle();
bool IsStandardHandle(THandle Handle);

// Whether text for the console must be converted from UTF-8, as decided
// once at start-up from the console's code page.
bool ConsoleNeedsConversion();

// Converts UTF-8 text into the console's character set: a malformed
// sequence becomes U+FFFD, a character the set lacks its default character.
// Appends the result to Out.
void ConvertForConsole(std::string_view Text, std::string& Out);

// Whether standard error leads to a terminal (a console on Windows), where
// a status line can be drawn and erased again.
bool StandardErrorIsTerminal();

// The width in columns of the terminal (the console window on Windows) that
// standard error leads to, asked anew at every call, as it may change; 0
// when standard error is no terminal or the system cannot tell. Never
// allocates.
std::size_t StandardErrorColumns();

// The most columns that EraseOnInterrupt can blank.
inline constexpr std::size_t MostColumnsErasedOnInterrupt = 160;

// From now on, an interrupt (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl-C,
// Ctrl-Break or the console closing) first writes CR, Columns blanks and CR
// to standard error, and then ends the process as it would have without:
// with the signal's default action, or the system's own handler. 0 writes
// nothing; Columns above the most are cut to it. Before it ends, the run's
// output is cut after its last whole line written (see TOutputWrite): when
// a write is under way, by its writer as soon as the write is in; an old
// content not emptied yet is emptied. The handler that StartProcess sets
// up only makes async-signal-safe calls and flags shared with it are
// lock-free atomics, so an interrupt at any moment is safe.
void EraseOnInterrupt(std::size_t Columns);

// Milliseconds from an arbitrary start that never goes backwards, not even
// when the wall clock is set.
std::uint64_t MonotonicMilliseconds();

// The directory that holds the running program, as UTF-8 text without a
// final separator; empty when the system cannot tell.
std::string ExecutableDirectory();

// Fills Addresses with the return addresses of the current call chain,
// innermost first, and returns how many it gave. Never allocates.
int CaptureCallChain(void** Addresses, int Capacity);

// Ends the process at once with the given status, without running any
// destructor or flushing anything. Only the run's output is looked after
// first, once no write of it is under way (see TOutputWrite): emptied if
// EmptyFile has not cut its old content yet, and what ReserveFileSpace set
// aside beyond its size given back.
[[noreturn]] void ExitProcess(int Status);
} // namespace kolvanta::platform

// The address the calling function will return to, as the failure report
// names it. It must expand inside that function, not in a call of its own,
// so it is a macro; the compilers spell it differently.
#if defined(_MSC_VER)
#define KOLVANTA_RETURN_ADDRESS() _ReturnAddress()
#else
#define KOLVANTA_RETURN_ADDRESS() __builtin_return_address(0)
#endif
