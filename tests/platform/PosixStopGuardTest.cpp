// What a stop leaves of the run's output, where the stops are POSIX ones:
// the failure report's exit and the interrupts SIGINT, SIGTERM and SIGHUP.
// An old content not cut yet is cut, disk set aside beyond the bytes
// written is given back, and nothing else is touched. Each stop runs in a
// child process of its own.
#include "TestFiles.h"
#include "platform/Platform.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace kolvanta::platform {
namespace {
using testing_support::ReadFileBytes;
using testing_support::TScratchDir;
using testing_support::WriteFileBytes;

constexpr std::uint64_t Reservation = std::uint64_t{16} << 20;

// The bytes of disk the file holds, and whether they pass what its size
// fills by more than a block.
std::uint64_t HeldBytes(const std::filesystem::path& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 ? static_cast<std::uint64_t>(Info.st_blocks) * 512 : 0;
}
bool HoldsBeyondSize(const std::filesystem::path& Path) {
    const std::uint64_t Size = std::filesystem::file_size(Path);
    return HeldBytes(Path) > (Size + 4095) / 4096 * 4096 + 4096;
}

// Whether this file system sets disk aside at all; where it does not, the
// reservation cases have nothing to show.
bool ReservesSpace(const std::filesystem::path& Folder) {
    const std::filesystem::path Path = Folder / "probe";
    THandle Handle = NoHandle;
    if (CreateFileForWriting(Path.string(), Handle) != TextResult::Ok) {
        return false;
    }
    const bool Reserved = ReserveFileSpace(Handle, 0, Reservation) == TextResult::Ok &&
                          HeldBytes(Path) >= Reservation;
    static_cast<void>(CloseFile(Handle));
    std::filesystem::remove(Path);
    return Reserved;
}

// What the run did to its output before it stopped.
enum class TBefore { Opened, Cut, CutWroteReserved, OpenedClosed };

void Prepare(const std::filesystem::path& Path, TBefore Before) {
    THandle Handle = NoHandle;
    if (OpenFileForReplacing(Path.string(), Handle) != TextResult::Ok) {
        ExitProcess(3);
    }
    if (Before == TBefore::OpenedClosed && CloseFile(Handle) != TextResult::Ok) {
        ExitProcess(3);
    }
    if (Before == TBefore::Cut || Before == TBefore::CutWroteReserved) {
        if (EmptyFile(Handle) != TextResult::Ok ||
            WriteBlock(Handle, "new\r\n", 5) != TextResult::Ok) {
            ExitProcess(3);
        }
    }
    if (Before == TBefore::CutWroteReserved &&
        ReserveFileSpace(Handle, 5, Reservation) != TextResult::Ok) {
        ExitProcess(3);
    }
}

[[noreturn]] void Stop(int Signal) {
    if (Signal == 0) {
        ExitProcess(217);
    }
    raise(Signal);
    ExitProcess(4);
}

TEST(StopGuard, LeavesNoOldContentAndNoDiskBeyondTheBytesWritten) {
    struct TCase {
        TBefore Before;
        int Signal; // 0: the failure report's exit
        std::string Left;
    };
    const std::string Old(100000, 'o');
    const TCase Cases[] = {
        {TBefore::Opened, 0, ""},
        {TBefore::Opened, SIGINT, ""},
        {TBefore::Opened, SIGHUP, ""},
        {TBefore::Cut, SIGTERM, "new\r\n"},
        {TBefore::CutWroteReserved, 0, "new\r\n"},
        {TBefore::CutWroteReserved, SIGINT, "new\r\n"},
        {TBefore::CutWroteReserved, SIGTERM, "new\r\n"},
        {TBefore::CutWroteReserved, SIGHUP, "new\r\n"},
        // A closed output is the run's result, whatever it holds.
        {TBefore::OpenedClosed, SIGINT, Old},
        {TBefore::OpenedClosed, 0, Old},
    };
    const TScratchDir Scratch("kolvanta-stop-");
    const bool Reserves = ReservesSpace(Scratch.Dir());
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "case " << static_cast<int>(Case.Before) << " signal " << Case.Signal);
        if (Case.Before == TBefore::CutWroteReserved && !Reserves) {
            continue;
        }
        ASSERT_TRUE(WriteFileBytes(Path, Old));
        const auto Stopping = [&] {
            StartProcess();
            Prepare(Path, Case.Before);
            Stop(Case.Signal);
        };
        if (Case.Signal == 0) {
            EXPECT_EXIT(Stopping(), testing::ExitedWithCode(217), "");
        } else {
            EXPECT_EXIT(Stopping(), testing::KilledBySignal(Case.Signal), "");
        }
        const std::string Left = ReadFileBytes(Path);
        EXPECT_TRUE(Left == Case.Left)
            << Left.size() << " bytes left, " << Case.Left.size() << " expected";
        EXPECT_FALSE(HoldsBeyondSize(Path)) << HeldBytes(Path) << " bytes held";
    }
}

// A run that ends normally closes its output; what was set aside beyond
// the bytes written goes back with the close.
TEST(StopGuard, CloseGivesBackTheDiskBeyondTheBytesWritten) {
    const TScratchDir Scratch("kolvanta-stop-");
    if (!ReservesSpace(Scratch.Dir())) {
        GTEST_SKIP() << "the file system sets no disk aside";
    }
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    THandle Handle = NoHandle;
    ASSERT_EQ(OpenFileForReplacing(Path.string(), Handle), TextResult::Ok);
    ASSERT_EQ(WriteBlock(Handle, "new\r\n", 5), TextResult::Ok);
    ASSERT_EQ(ReserveFileSpace(Handle, 0, Reservation), TextResult::Ok);
    EXPECT_TRUE(HoldsBeyondSize(Path));
    ASSERT_EQ(CloseFile(Handle), TextResult::Ok);
    EXPECT_EQ(ReadFileBytes(Path), "new\r\n");
    EXPECT_FALSE(HoldsBeyondSize(Path)) << HeldBytes(Path) << " bytes held";
}
} // namespace
} // namespace kolvanta::platform

namespace kolvanta::platform {
namespace {
// A stop while the output is held for a write, as an interrupt on the
// writer's own thread or on another one comes: the writer finishes its
// write, and as it gives the output up, the process ends by the signal and
// the output ends after the last whole line; a second interrupt meanwhile
// changes nothing.
TEST(StopGuard, AStopDuringAWriteCutsAfterItsLastWholeLine) {
    struct TCase {
        std::string Name;
        int Signal;
        bool Twice;
        bool FromAnotherThread;
    };
    const TCase Cases[] = {
        {"SIGTERM on the writer", SIGTERM, false, false},
        {"SIGINT twice on the writer", SIGINT, true, false},
        {"SIGHUP from another thread", SIGHUP, false, true},
    };
    const TScratchDir Scratch("kolvanta-stop-");
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(WriteFileBytes(Path, std::string(100000, 'o')));
        const auto Stopping = [&] {
            StartProcess();
            THandle Handle = NoHandle;
            if (OpenFileForReplacing(Path.string(), Handle) != TextResult::Ok ||
                EmptyFile(Handle) != TextResult::Ok) {
                ExitProcess(3);
            }
            {
                TOutputWrite Held(Handle, 0);
                if (WriteBlockAt(Held, Handle, 0, "one\r\ntw", 7) != TextResult::Ok) {
                    ExitProcess(3);
                }
                Held.LinesWrittenTo(5);
            }
            TOutputWrite Held(Handle, 5);
            if (Case.FromAnotherThread) {
                std::thread([&] { kill(getpid(), Case.Signal); }).join();
            } else {
                raise(Case.Signal);
                if (Case.Twice) {
                    raise(Case.Signal);
                }
            }
            // Still here: the stop waits for the write.
            if (WriteBlockAt(Held, Handle, 7, "o\r\nthree\r\nfo", 13) != TextResult::Ok) {
                ExitProcess(3);
            }
            Held.LinesWrittenTo(17);
        };
        EXPECT_EXIT(Stopping(), testing::KilledBySignal(Case.Signal), "");
        EXPECT_EQ(ReadFileBytes(Path), "one\r\ntwo\r\nthree\r\n");
    }
}
} // namespace
} // namespace kolvanta::platform
