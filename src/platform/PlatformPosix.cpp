// The POSIX implementation of the operating-system layer.
#include "platform/FaultSeam.h"
#include "platform/Platform.h"
#include "platform/StopGate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

namespace kolvanta::platform {
namespace {
// The console's character set, taken once at start-up. A null converter
// means the console takes UTF-8 (or plain ASCII) and needs none.
iconv_t ConsoleConverter = reinterpret_cast<iconv_t>(-1);

// How many columns of the status line an interrupt erases; 0 when none is
// drawn. The signal handler reads it, so it is a lock-free atomic, the one
// kind of shared state a handler may touch.
std::atomic<std::size_t> ColumnsToErase{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free);

// CR and as many blanks as may ever be erased; the closing CR is written on
// its own.
constexpr auto ErasingBlanks = [] {
    std::array<char, 1 + MostColumnsErasedOnInterrupt> Bytes{};
    Bytes.fill(' ');
    Bytes[0] = '\r';
    return Bytes;
}();

// The run's output, which a stop looks after, or NoHandle; whether its old
// content still waits to be cut; whether it is a regular file, which alone
// is written through the gate; and the gate (StopGate.h). The signal
// handler reads them all.
std::atomic<THandle> GuardedOutput{NoHandle};
std::atomic<bool> EmptyOnStop{false};
std::atomic<bool> GuardedIsRegular{false};
TStopGate OutputGate;
static_assert(std::atomic<THandle>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// How the stop that began ends the process: the signal's number, or
// ExitEnding plus the exit status; 0 while no stop has begun. The first
// stop sets it, and only the first goes on.
constexpr int ExitEnding = 1024;
std::atomic<int> StopEnding{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Gives back the disk set aside past the file's end: cutting a file to the
// size it has frees the blocks reserved beyond it, which closing it does
// not. Only fstat(2) and ftruncate(2), both async-signal-safe, so that the
// signal handler may call it too. 0 or the error number.
int GiveBackSpace(int Descriptor) {
    struct stat Info;
    if (fstat(Descriptor, &Info) != 0) {
        return errno;
    }
    while (ftruncate(Descriptor, Info.st_size) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Whether the file holds more blocks (of 512 bytes) than its size fills,
// counted in blocks of 4 KiB: then some were set aside beyond its end. On
// a file system with larger blocks the file is only cut to its own size
// once more, which changes nothing.
bool HoldsSpaceBeyondEnd(int Descriptor) {
    struct stat Info;
    if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        return false;
    }
    const auto Filled = (static_cast<std::uint64_t>(Info.st_size) + 4095) / 4096 * 8;
    return static_cast<std::uint64_t>(Info.st_blocks) > Filled;
}

// What a stop does to the run's output, once no write of it is under way
// and none can begin: an interrupt cuts it after the last whole line
// written through the gate, which also gives back the disk set aside
// beyond; otherwise (nothing written through the gate yet, or the failure
// report's exit) an old content not cut yet is cut, a reservation beyond
// the bytes written given back. Async-signal-safe calls only.
void LookAfterOutput(bool Interrupted) {
    const THandle Output = GuardedOutput.load();
    if (Output == NoHandle) {
        return;
    }
    const int Descriptor = static_cast<int>(Output);
    const std::uint64_t LinesEnd = LinesEndOf(OutputGate);
    if (Interrupted && GuardedIsRegular.load() && LinesEnd != UnknownLinesEnd) {
        while (ftruncate(Descriptor, static_cast<off_t>(LinesEnd)) != 0 && errno == EINTR) {
        }
    } else if (EmptyOnStop.load()) {
        [[maybe_unused]] const int Cut = ftruncate(Descriptor, 0);
    } else if (HoldsSpaceBeyondEnd(Descriptor)) {
        static_cast<void>(GiveBackSpace(Descriptor));
    }
}

// Ends the process with the signal's default action, from a handler or
// from any thread: the signal let through on this thread and raised.
[[noreturn]] void EndBySignal(int Signal) {
    struct sigaction Default;
    std::memset(&Default, 0, sizeof Default);
    Default.sa_handler = SIG_DFL;
    sigemptyset(&Default.sa_mask);
    sigaction(Signal, &Default, nullptr);
    sigset_t Through;
    sigemptyset(&Through);
    sigaddset(&Through, Signal);
    sigprocmask(SIG_UNBLOCK, &Through, nullptr);
    raise(Signal);
    _exit(128 + Signal);
}

// Ends the process as the stop that began says, once no write of the
// output is under way and none can begin: the status line erased (for an
// interrupt), the output looked after. Runs on the thread of the handler
// that began the stop, or of the writer that held the output meanwhile,
// or of ExitProcess. Async-signal-safe calls only.
[[noreturn]] void FinishStop() {
    const int Ending = StopEnding.load();
    if (Ending >= ExitEnding) {
        LookAfterOutput(false);
        _exit(Ending - ExitEnding);
    }
    const std::size_t Columns = ColumnsToErase.load();
    if (Columns > 0) {
        // Nothing could be done about a failed write here.
        [[maybe_unused]] const ssize_t Blanked =
            write(STDERR_FILENO, ErasingBlanks.data(), 1 + Columns);
        [[maybe_unused]] const ssize_t Returned = write(STDERR_FILENO, "\r", 1);
    }
    LookAfterOutput(true);
    EndBySignal(Ending);
}

// A thread that may not go on: a stop has begun elsewhere and ends the
// process.
[[noreturn]] void WaitForTheEnd() {
    for (;;) {
        pause();
    }
}

// Begins a stop that ends as Ending says: true when it is the first, and
// then it finishes here unless a write is under way, whose writer finishes
// it as it leaves.
bool BeginStopWith(int Ending) {
    int None = 0;
    if (!StopEnding.compare_exchange_strong(None, Ending)) {
        return false;
    }
    if (GuardedOutput.load() == NoHandle || !GuardedIsRegular.load() ||
        BeginStop(OutputGate) == TStopStart::CutNow) {
        FinishStop();
    }
    return true;
}

// Runs on whichever thread the signal reached, so it only makes
// async-signal-safe calls. The first interrupt begins the stop, any later
// one leaves it to the first. The other interrupts wait while it runs;
// the signal ends the process with the status it would have had anyway.
void StopOnInterrupt(int Signal) {
    static_cast<void>(BeginStopWith(Signal));
}

constexpr int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The stack of a helper thread: its deepest call, a scan, a failure report
// or an exception's unwinding, takes a few dozen KiB. The lowest page is
// the guard that turns an overflow into a fault.
constexpr std::size_t HelperStackSize = std::size_t{256} << 10;
// From this size on a block has a mapping of its own.
constexpr std::size_t MappedBlockSize = std::size_t{128} << 10;
#if defined(MAP_STACK)
constexpr int StackMapping = MAP_STACK;
#else
constexpr int StackMapping = 0;
#endif

// Catches the signal, unless the process was started with it ignored (a
// background job of a shell), which it then keeps.
void CatchInterrupt(int Signal) {
    struct sigaction Action;
    std::memset(&Action, 0, sizeof Action);
    Action.sa_handler = StopOnInterrupt;
    sigemptyset(&Action.sa_mask);
    for (const int Other : Interrupts) {
        sigaddset(&Action.sa_mask, Other);
    }
    // The handler stays: a second interrupt while a write is finished must
    // not end the process before its output is cut.
    Action.sa_flags = SA_RESTART;
    struct sigaction Before;
    if (sigaction(Signal, nullptr, &Before) == 0 && Before.sa_handler != SIG_IGN) {
        sigaction(Signal, &Action, nullptr);
    }
}

// Error numbers without a counterpart of their own land above every code
// the stream layer knows, so they read as unknown run-time errors: the base
// plus the error number's remainder by the span. Every such code thus lies
// between 1000 and 30999, clear of the named codes and inside the positive
// range of a signed 16-bit number, whatever the system's error numbers are.
constexpr int UnmappedErrorBase = 1000;
constexpr int UnmappedErrorSpan = 30000;

// Maps an error number to a result code by meaning.
TextResult MapError(int Error) {
    switch (Error) {
    case ENOENT:
        return TextResult::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return TextResult::InvalidFileName;
    case EMFILE:
    case ENFILE:
        return TextResult::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EEXIST:
    case ETXTBSY:
    case EISDIR:
        return TextResult::AccessDenied;
    case EBADF:
        return TextResult::InvalidHandle;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return TextResult::DiskFull;
    case EROFS:
        return TextResult::WriteProtected;
    case ENXIO:
    case ENODEV:
        return TextResult::DriveNotReady;
    case EIO:
        return TextResult::ReadFault;
    case EINVAL:
        return TextResult::InvalidParameter;
    default:
        // The mask keeps the number positive before the remainder is taken.
        return static_cast<TextResult>(UnmappedErrorBase + (Error & 0x7FFF) % UnmappedErrorSpan);
    }
}

bool IsPlainCharset(const char* Charset) {
    return std::strcmp(Charset, "UTF-8") == 0 || std::strcmp(Charset, "ANSI_X3.4-1968") == 0 ||
           std::strcmp(Charset, "ASCII") == 0 || std::strcmp(Charset, "US-ASCII") == 0;
}

// Length of the well-formed UTF-8 sequence at Text, or 0 when it is malformed.
std::size_t WellFormedLength(const unsigned char* Text, std::size_t Size) {
    const unsigned char Lead = Text[0];
    std::size_t Length = 0;
    std::uint32_t Value = 0;
    if (Lead < 0x80) {
        return 1;
    } else if ((Lead & 0xE0) == 0xC0) {
        Length = 2;
        Value = Lead & 0x1F;
    } else if ((Lead & 0xF0) == 0xE0) {
        Length = 3;
        Value = Lead & 0x0F;
    } else if ((Lead & 0xF8) == 0xF0) {
        Length = 4;
        Value = Lead & 0x07;
    } else {
        return 0;
    }
    if (Size < Length) {
        return 0;
    }
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Text[Index] & 0xC0) != 0x80) {
            return 0;
        }
        Value = (Value << 6) | (Text[Index] & 0x3F);
    }
    static constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool Surrogate = Value >= 0xD800 && Value <= 0xDFFF;
    return (Value < Smallest[Length] || Value > 0x10FFFF || Surrogate) ? 0 : Length;
}

// Converts one piece with the console converter; false when the converter
// refused it.
bool ConvertPiece(const char* Piece, std::size_t Size, std::string& Out) {
    char Chunk[256];
    char* In = const_cast<char*>(Piece);
    std::size_t InLeft = Size;
    while (InLeft > 0) {
        char* Next = Chunk;
        std::size_t OutLeft = sizeof Chunk;
        const std::size_t Done = iconv(ConsoleConverter, &In, &InLeft, &Next, &OutLeft);
        Out.append(Chunk, static_cast<std::size_t>(Next - Chunk));
        if (Done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            iconv(ConsoleConverter, nullptr, nullptr, nullptr, nullptr);
            return false;
        }
    }
    return true;
}

// A standard descriptor the caller left closed would be taken by the first
// file the run opens, and the console text or the failure report would land
// in that file. Each closed one is pointed at /dev/null instead.
void FillClosedStandardDescriptors() {
    for (int Descriptor = STDIN_FILENO; Descriptor <= STDERR_FILENO; ++Descriptor) {
        if (fcntl(Descriptor, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        const int Null = open("/dev/null", Descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (Null >= 0 && Null != Descriptor) {
            dup2(Null, Descriptor);
            close(Null);
        }
    }
}

// Every block of some size is mapped on its own and unmapped when freed,
// whichever thread freed it: the C library would otherwise raise its
// threshold to the largest block freed so far and keep later ones of that
// size in its heap, where what a helper gave back stays taken, in pieces
// the calling thread's next larger block cannot use.
void GiveBackFreedBlocks() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(MappedBlockSize));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(MappedBlockSize));
#endif
}
} // namespace

void StartProcess() {
    // Before anything else is opened.
    FillClosedStandardDescriptors();
    GiveBackFreedBlocks();
    // A write to a closed pipe, or past the file size limit, must come back
    // as a failed write that the stream reports, not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    for (const int Signal : Interrupts) {
        CatchInterrupt(Signal);
    }
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char* Charset = nl_langinfo(CODESET);
        if (Charset != nullptr && !IsPlainCharset(Charset)) {
            ConsoleConverter = iconv_open(Charset, "UTF-8");
        }
    }
    // The first call loads the unwinder; after it, the report can take the
    // call chain without allocating.
    void* Warm[4];
    backtrace(Warm, 4);
}

std::vector<std::string> ProcessArguments(int ArgCount, char** ArgValues) {
    std::vector<std::string> Arguments;
    for (int Index = 1; Index < ArgCount; ++Index) {
        Arguments.emplace_back(ArgValues[Index]);
    }
    return Arguments;
}

const TNameRule& NameRule() {
    return PosixNameRule;
}

bool FileExists(const std::string& Name) {
    struct stat Info;
    return stat(Name.c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

bool IsUsableFolder(const std::string& Name) {
    struct stat Info;
    return stat(Name.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) &&
           access(Name.c_str(), W_OK | X_OK) == 0;
}

bool SameFile(const std::string& First, const std::string& Second) {
    struct stat FirstInfo, SecondInfo;
    return stat(First.c_str(), &FirstInfo) == 0 && stat(Second.c_str(), &SecondInfo) == 0 &&
           FirstInfo.st_dev == SecondInfo.st_dev && FirstInfo.st_ino == SecondInfo.st_ino;
}

TextResult OpenFileForReading(const std::string& Name, THandle& Handle) {
    Handle = NoHandle;
    if (int Error = 0; FaultStrikes(TPlatformCall::Open, Error)) {
        return MapError(Error);
    }
    const int Descriptor = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    if (Descriptor < 0) {
        return MapError(errno);
    }
    struct stat Info;
    if (fstat(Descriptor, &Info) == 0 && S_ISDIR(Info.st_mode)) {
        close(Descriptor);
        return MapError(EISDIR);
    }
    Handle = Descriptor;
    return TextResult::Ok;
}

namespace {
TextResult OpenForWritingWith(const std::string& Name, int Flags, THandle& Handle) {
    Handle = NoHandle;
    if (int Error = 0; FaultStrikes(TPlatformCall::Open, Error)) {
        return MapError(Error);
    }
    const int Descriptor = open(Name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | Flags, 0666);
    if (Descriptor < 0) {
        return MapError(errno);
    }
    Handle = Descriptor;
    return TextResult::Ok;
}
} // namespace

TextResult CreateFileForWriting(const std::string& Name, THandle& Handle) {
    return OpenForWritingWith(Name, O_TRUNC, Handle);
}

TextResult OpenFileForReplacing(const std::string& Name, THandle& Handle) {
    const TextResult Opened = OpenForWritingWith(Name, 0, Handle);
    if (Opened == TextResult::Ok) {
        // Only a file that holds bytes has an old content to lose; one the
        // system cannot look at is taken to hold some.
        struct stat Info;
        const bool Known = fstat(static_cast<int>(Handle), &Info) == 0;
        const bool Empty = Known && (!S_ISREG(Info.st_mode) || Info.st_size == 0);
        EmptyOnStop.store(!Empty);
        GuardedIsRegular.store(Known && S_ISREG(Info.st_mode));
        ResetStopGate(OutputGate);
        GuardedOutput.store(Handle);
    }
    return Opened;
}

TextResult EmptyFile(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Empty, Error)) {
        return MapError(Error);
    }
    while (ftruncate(Handle, 0) != 0) {
        if (errno != EINTR) {
            return MapError(errno);
        }
    }
    if (GuardedOutput.load() == Handle) {
        EmptyOnStop.store(false);
    }
    return TextResult::Ok;
}

namespace {
// A system call's failure as the fault seam makes it: -1 and the error.
int FailWith(int Error) {
    errno = Error;
    return -1;
}

// Where the system cannot make a file without a name, one is made under a
// name no one else can guess or take and unlinked at once: only a kill
// between the two calls could leave it behind. A folder that refuses the
// removal keeps the empty file's name, and the error stands.
TextResult CreateUnlinkedFile(const std::string& Folder, THandle& Handle) {
    std::string Name = Folder + "/kolvanta-XXXXXX";
    // mkostemp creates the file with mode 0600.
    const int Descriptor = mkostemp(Name.data(), O_CLOEXEC);
    if (Descriptor < 0) {
        return MapError(errno);
    }
    int Error = 0;
    const int Removed =
        FaultStrikes(TPlatformCall::Unlink, Error) ? FailWith(Error) : unlink(Name.c_str());
    if (Removed != 0) {
        const int Refused = errno;
        close(Descriptor);
        return MapError(Refused);
    }
    Handle = Descriptor;
    return TextResult::Ok;
}
} // namespace

TextResult CreateTemporaryFile(std::string_view Folder, THandle& Handle) {
    Handle = NoHandle;
    if (int Error = 0; FaultStrikes(TPlatformCall::Temporary, Error)) {
        return MapError(Error);
    }
    const std::string Path = Folder.empty() ? std::string("/tmp") : std::string(Folder);
#ifdef O_TMPFILE
    int Error = 0;
    const int Descriptor = FaultStrikes(TPlatformCall::Unnamed, Error)
                               ? FailWith(Error)
                               : open(Path.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (Descriptor >= 0) {
        Handle = Descriptor;
        return TextResult::Ok;
    }
    // A kernel or a file system without unnamed files says so with one of
    // these; any other error is the folder's own.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return MapError(errno);
    }
#endif
    return CreateUnlinkedFile(Path, Handle);
}

TextResult ReadBlock(THandle Handle, char* Buffer, std::size_t Size, std::size_t& BytesRead) {
    BytesRead = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::Read, Error)) {
        return MapError(Error);
    }
    for (;;) {
        const ssize_t Got = read(static_cast<int>(Handle), Buffer, Size);
        if (Got >= 0) {
            BytesRead = static_cast<std::size_t>(Got);
            return TextResult::Ok;
        }
        if (errno != EINTR) {
            return MapError(errno);
        }
    }
}

TextResult ReserveFileSpace(THandle Handle, std::uint64_t Offset, std::uint64_t Size) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Reserve, Error)) {
        return MapError(Error);
    }
#if defined(__linux__)
    // The size stays as it is: a run that stops short leaves exactly the
    // bytes it wrote.
    if (fallocate(static_cast<int>(Handle), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(Offset),
                  static_cast<off_t>(Size)) != 0) {
        return MapError(errno);
    }
    if (GuardedOutput.load() != Handle) {
        EmptyOnStop.store(false);
        GuardedIsRegular.store(true);
        ResetStopGate(OutputGate);
        GuardedOutput.store(Handle);
    }
    return TextResult::Ok;
#else
    (void)Handle;
    (void)Offset;
    (void)Size;
    return TextResult::InvalidParameter;
#endif
}

TextResult ReleaseFileSpace(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Release, Error)) {
        return MapError(Error);
    }
    const int Error = GiveBackSpace(static_cast<int>(Handle));
    return Error == 0 ? TextResult::Ok : MapError(Error);
}

TextResult QueryFreeSpace(THandle Handle, std::uint64_t& FreeBytes, std::uint64_t& TotalBytes) {
    FreeBytes = 0;
    TotalBytes = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::FreeSpace, Error)) {
        return MapError(Error);
    }
    struct statvfs Info;
    while (fstatvfs(static_cast<int>(Handle), &Info) != 0) {
        if (errno != EINTR) {
            return MapError(errno);
        }
    }
    // What an ordinary user may still take, without the part kept for root.
    FreeBytes = static_cast<std::uint64_t>(Info.f_bavail) * Info.f_frsize;
    TotalBytes = static_cast<std::uint64_t>(Info.f_blocks) * Info.f_frsize;
    return TextResult::Ok;
}

namespace {
// A pipe may take a large block in several pieces; only a refusal or a
// write that takes nothing counts as a short write.
TextResult WriteWhereItStands(THandle Handle, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t Put = write(static_cast<int>(Handle), Data, Size);
        if (Put < 0 && errno == EINTR) {
            continue;
        }
        if (Put <= 0) {
            return TextResult::DiskFull;
        }
        Data += Put;
        Size -= static_cast<std::size_t>(Put);
    }
    return TextResult::Ok;
}
} // namespace

TextResult WriteBlock(THandle Handle, const char* Data, std::size_t Size) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Write, Error)) {
        return TextResult::DiskFull;
    }
    return WriteWhereItStands(Handle, Data, Size);
}

TextResult WriteBlockAt(const TOutputWrite&, THandle Handle, std::uint64_t Offset, const char* Data,
                        std::size_t Size) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Write, Error)) {
        return TextResult::DiskFull;
    }
    while (Size > 0) {
        const ssize_t Put =
            pwrite(static_cast<int>(Handle), Data, Size, static_cast<off_t>(Offset));
        if (Put < 0 && errno == EINTR) {
            continue;
        }
        if (Put < 0 && errno == ESPIPE) {
            return WriteWhereItStands(Handle, Data, Size);
        }
        if (Put <= 0) {
            return TextResult::DiskFull;
        }
        Data += Put;
        Size -= static_cast<std::size_t>(Put);
        Offset += static_cast<std::uint64_t>(Put);
    }
    return TextResult::Ok;
}

// Only the run's output, when it is a regular file, goes through the gate:
// a pipe or a terminal has nothing a stop could cut, and a write to it may
// wait for as long as its reader likes.
TOutputWrite::TOutputWrite(THandle Handle, std::uint64_t Lines) : LinesEnd(Lines) {
    if (Handle == NoHandle || GuardedOutput.load() != Handle || !GuardedIsRegular.load()) {
        return;
    }
    if (!EnterWrite(OutputGate, Lines)) {
        WaitForTheEnd();
    }
    Held = true;
}

TOutputWrite::~TOutputWrite() {
    if (Held && !LeaveWrite(OutputGate, LinesEnd)) {
        FinishStop();
    }
}

TextResult CloseFile(THandle Handle) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Close, Error)) {
        return MapError(Error);
    }
    // A run that wrote less than it set aside gives the rest back here.
    THandle Guarded = Handle;
    if (GuardedOutput.compare_exchange_strong(Guarded, NoHandle) &&
        HoldsSpaceBeyondEnd(static_cast<int>(Handle))) {
        static_cast<void>(GiveBackSpace(static_cast<int>(Handle)));
    }
    return close(static_cast<int>(Handle)) == 0 || errno == EINTR ? TextResult::Ok
                                                                  : MapError(errno);
}

TextResult ReadBlockAt(THandle Handle, std::uint64_t Offset, char* Buffer, std::size_t Size,
                       std::size_t& BytesRead) {
    BytesRead = 0;
    if (int Error = 0; FaultStrikes(TPlatformCall::ReadAt, Error)) {
        return MapError(Error);
    }
    for (;;) {
        const ssize_t Got =
            pread(static_cast<int>(Handle), Buffer, Size, static_cast<off_t>(Offset));
        if (Got >= 0) {
            BytesRead = static_cast<std::size_t>(Got);
            return TextResult::Ok;
        }
        if (errno != EINTR) {
            return MapError(errno);
        }
    }
}

TextResult QueryFileFacts(THandle Handle, TFileFacts& Facts) {
    if (int Error = 0; FaultStrikes(TPlatformCall::Facts, Error)) {
        return MapError(Error);
    }
    struct stat Info;
    if (fstat(static_cast<int>(Handle), &Info) != 0) {
        return MapError(errno);
    }
    Facts.IsRegular = S_ISREG(Info.st_mode);
    Facts.Size = Info.st_size > 0 ? static_cast<std::uint64_t>(Info.st_size) : 0;
    Facts.Modified = static_cast<std::uint64_t>(Info.st_mtim.tv_sec) * 1000000000u +
                     static_cast<std::uint64_t>(Info.st_mtim.tv_nsec);
    return TextResult::Ok;
}

unsigned UsableProcessorCount() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) == 0) {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0) {
            return static_cast<unsigned>(Count);
        }
    }
    const long Online = sysconf(_SC_NPROCESSORS_ONLN);
    return Online > 0 ? static_cast<unsigned>(Online) : 1;
}

bool MayStartThread() {
    int Error = 0;
    return !FaultStrikes(TPlatformCall::Thread, Error);
}

static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));

namespace {
void* RunHelperBody(void* Start) {
    const THelperThread& Thread = *static_cast<const THelperThread*>(Start);
    Thread.Body(Thread.Context);
    return nullptr;
}

pthread_t SystemThread(const THelperThread& Thread) {
    pthread_t Id{};
    std::memcpy(&Id, &Thread.Thread, sizeof Id);
    return Id;
}
} // namespace

bool StartHelperThread(THelperThread& Thread, THelperBody Body, void* Context) {
    if (!MayStartThread()) {
        return false;
    }
    void* const Stack = mmap(nullptr, HelperStackSize, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | StackMapping, -1, 0);
    if (Stack == MAP_FAILED) {
        return false;
    }
    Thread = THelperThread{Body, Context, 0, Stack};
    const long PageSize = sysconf(_SC_PAGESIZE);
    bool Started = false;
    pthread_attr_t Attributes;
    if (PageSize > 0 && mprotect(Stack, static_cast<std::size_t>(PageSize), PROT_NONE) == 0 &&
        pthread_attr_init(&Attributes) == 0) {
        pthread_t Id{};
        Started = pthread_attr_setstack(&Attributes, Stack, HelperStackSize) == 0 &&
                  pthread_create(&Id, &Attributes, RunHelperBody, &Thread) == 0;
        pthread_attr_destroy(&Attributes);
        std::memcpy(&Thread.Thread, &Id, sizeof Id);
    }
    if (!Started) {
        munmap(Stack, HelperStackSize);
        Thread = THelperThread{};
    }
    return Started;
}

void JoinHelperThread(THelperThread& Thread) {
    if (Thread.Stack == nullptr) {
        return;
    }
    pthread_join(SystemThread(Thread), nullptr);
    munmap(Thread.Stack, HelperStackSize);
    Thread = THelperThread{};
}

std::optional<std::string> ReadEnvironmentVariable(std::string_view Name) {
    const char* const Value = std::getenv(std::string(Name).c_str());
    if (Value == nullptr) {
        return std::nullopt;
    }
    return std::string(Value);
}

THandle StandardOutputHandle() {
    return STDOUT_FILENO;
}
THandle StandardErrorHandle() {
    return STDERR_FILENO;
}
bool IsStandardHandle(THandle Handle) {
    return Handle == STDIN_FILENO || Handle == STDOUT_FILENO || Handle == STDERR_FILENO;
}

bool ConsoleNeedsConversion() {
    return ConsoleConverter != reinterpret_cast<iconv_t>(-1);
}

void ConvertForConsole(std::string_view Text, std::string& Out) {
    static constexpr char Replacement[] = "\xEF\xBF\xBD";
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Text.data());
    std::size_t Index = 0;
    while (Index < Text.size()) {
        // Convert the longest well-formed run in one call.
        std::size_t RunEnd = Index;
        std::size_t Length = 0;
        while (RunEnd < Text.size() &&
               (Length = WellFormedLength(Bytes + RunEnd, Text.size() - RunEnd)) != 0) {
            RunEnd += Length;
        }
        const std::size_t Mark = Out.size();
        if (RunEnd > Index && !ConvertPiece(Text.data() + Index, RunEnd - Index, Out)) {
            // Some character of the run is missing from the set: go one
            // character at a time, putting "?" for the missing ones.
            Out.resize(Mark);
            while (Index < RunEnd) {
                Length = WellFormedLength(Bytes + Index, RunEnd - Index);
                if (!ConvertPiece(Text.data() + Index, Length, Out)) {
                    Out.push_back('?');
                }
                Index += Length;
            }
        }
        Index = RunEnd;
        if (Index < Text.size()) {
            if (!ConvertPiece(Replacement, 3, Out)) {
                Out.push_back('?');
            }
            ++Index;
        }
    }
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::size_t StandardErrorColumns() {
    struct winsize Size;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &Size) != 0) {
        return 0;
    }
    return Size.ws_col;
}

void EraseOnInterrupt(std::size_t Columns) {
    ColumnsToErase.store(std::min(Columns, MostColumnsErasedOnInterrupt));
}

std::uint64_t MonotonicMilliseconds() {
    struct timespec Now;
    clock_gettime(CLOCK_MONOTONIC, &Now);
    return static_cast<std::uint64_t>(Now.tv_sec) * 1000 +
           static_cast<std::uint64_t>(Now.tv_nsec) / 1000000;
}

std::string ExecutableDirectory() {
    // The link names the program itself, symbolic links on the way to it
    // already resolved. A name that fills the whole buffer may be cut off,
    // so it counts as unknown.
    char Path[4096];
    const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path);
    if (Length <= 0 || static_cast<std::size_t>(Length) >= sizeof Path) {
        return {};
    }
    const std::string_view Name(Path, static_cast<std::size_t>(Length));
    const std::size_t Slash = Name.rfind('/');
    if (Slash == std::string_view::npos) {
        return {};
    }
    // The program in the root directory: its directory is "/" itself.
    return std::string(Name.substr(0, Slash == 0 ? 1 : Slash));
}

int CaptureCallChain(void** Addresses, int Capacity) {
    return backtrace(Addresses, Capacity);
}

void ExitProcess(int Status) {
    // A stop begun before ends the process itself, and so does a writer
    // that holds the output meanwhile.
    BeginStopWith(ExitEnding + Status);
    WaitForTheEnd();
}
} // namespace kolvanta::platform
