// The fault seam of the platform layer, in the fault tests' build: a call
// armed to fail fails once, at its index, as the system call would have
// failed; the counts run over all threads; a test's request text arms what
// it names, and nothing when it cannot be read.
#include "platform/FaultSeam.h"

#include "TestFiles.h"
#include "platform/Platform.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kolvanta::platform {
namespace {
using testing_support::TScratchDir;
using testing_support::WriteFileBytes;

// Error number 2 means "file not found" on POSIX and on Windows alike.
constexpr int NotFound = 2;

class FaultSeam : public ::testing::Test {
  protected:
    void SetUp() override { ResetFaults(); }
    void TearDown() override { ResetFaults(); }
};

TEST_F(FaultSeam, FailsTheArmedCallOnceAsTheSystemWould) {
    const TScratchDir Scratch("kolvanta-seam-");
    const std::filesystem::path Path = Scratch.Dir() / "data.csv";
    ASSERT_TRUE(WriteFileBytes(Path, "a;b\r\n"));
    THandle File = NoHandle;
    ASSERT_EQ(OpenFileForReading(Path.string(), File), TextResult::Ok);
    struct TCase {
        TPlatformCall Call;
        TextResult Failed;
        TextResult (*Make)(THandle);
    };
    const TCase Cases[] = {
        {TPlatformCall::Facts, TextResult::FileNotFound,
         [](THandle Handle) {
             TFileFacts Facts;
             return QueryFileFacts(Handle, Facts);
         }},
        {TPlatformCall::ReadAt, TextResult::FileNotFound,
         [](THandle Handle) {
             char Byte = 0;
             std::size_t Got = 0;
             return ReadBlockAt(Handle, 0, &Byte, 1, Got);
         }},
        {TPlatformCall::FreeSpace, TextResult::FileNotFound,
         [](THandle Handle) {
             std::uint64_t Free = 0;
             std::uint64_t Total = 0;
             return QueryFreeSpace(Handle, Free, Total);
         }},
        // Every refused write of the stream layer reads as a full disk.
        {TPlatformCall::Write, TextResult::DiskFull,
         [](THandle) { return WriteBlock(StandardErrorHandle(), "", 0); }},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(PlatformCallName(Case.Call));
        ArmFault(Case.Call, 2, NotFound);
        EXPECT_EQ(Case.Make(File), TextResult::Ok);
        EXPECT_EQ(Case.Make(File), Case.Failed);
        EXPECT_EQ(Case.Make(File), TextResult::Ok);
        EXPECT_EQ(CallsMade(Case.Call), 3u);
    }
    ASSERT_EQ(CloseFile(File), TextResult::Ok);
    EXPECT_EQ(CallsMade(TPlatformCall::Open), 1u);
    EXPECT_EQ(CallsMade(TPlatformCall::Close), 1u);
}

// A failed open creates nothing and hands out no handle.
TEST_F(FaultSeam, FailedOpenLeavesNoFile) {
    const TScratchDir Scratch("kolvanta-seam-");
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    ArmFault(TPlatformCall::Open, 1, NotFound);
    THandle Handle = 7;
    EXPECT_EQ(OpenFileForReplacing(Path.string(), Handle), TextResult::FileNotFound);
    EXPECT_EQ(Handle, NoHandle);
    EXPECT_FALSE(std::filesystem::exists(Path));
}

// Threads count into one counter: of 4000 calls exactly the armed one is
// refused, whichever thread makes it.
TEST_F(FaultSeam, CountsOverAllThreads) {
    ArmFault(TPlatformCall::Thread, 2500, 0);
    std::atomic<int> Refused{0};
    std::vector<std::thread> Threads;
    for (int Index = 0; Index < 4; ++Index) {
        Threads.emplace_back([&Refused] {
            for (int Call = 0; Call < 1000; ++Call) {
                Refused += MayStartThread() ? 0 : 1;
            }
        });
    }
    for (std::thread& Thread : Threads) {
        Thread.join();
    }
    EXPECT_EQ(Refused.load(), 1);
    EXPECT_EQ(CallsMade(TPlatformCall::Thread), 4000u);
}

// A helper thread whose start is refused is not started: its body never
// runs, and the next start goes ahead.
TEST_F(FaultSeam, RefusesTheStartOfAHelperThread) {
    ArmFault(TPlatformCall::Thread, 1, 0);
    std::atomic<int> Runs{0};
    const THelperBody CountRun = [](void* Context) { ++*static_cast<std::atomic<int>*>(Context); };
    THelperThread Refused;
    EXPECT_FALSE(StartHelperThread(Refused, CountRun, &Runs));
    JoinHelperThread(Refused);
    EXPECT_EQ(Runs.load(), 0);
    THelperThread Started;
    ASSERT_TRUE(StartHelperThread(Started, CountRun, &Runs));
    JoinHelperThread(Started);
    EXPECT_EQ(Runs.load(), 1);
}

TEST_F(FaultSeam, ArmsWhatTheRequestNames) {
    struct TCase {
        std::string_view Request;
        bool Read;
        std::uint64_t ArmedRead; // the index at which the read is armed, 0 for none
    };
    const TCase Cases[] = {
        {"", true, 0},
        {"count", true, 0},
        {"read:3:5", true, 3},
        {"unnamed:1:95,read:2:5", true, 2},
        {"read:2:5,nosuchcall:1:5", false, 0},
        {"read:x:5", false, 0},
        {"read:2", false, 0},
        {"read:2:", false, 0},
        {"read::5", false, 0},
        {"read:2:5,", true, 2},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Request);
        ResetFaults();
        EXPECT_EQ(ArmFaults(Case.Request), Case.Read);
        for (std::uint64_t Call = 1; Call <= 4; ++Call) {
            int Error = 0;
            EXPECT_EQ(FaultStrikes(TPlatformCall::Read, Error), Call == Case.ArmedRead);
        }
    }
}

} // namespace
} // namespace kolvanta::platform
