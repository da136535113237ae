// The operating-system calls behind the two-pass conversion, on whichever
// system the tests are built for.
#include "TestFiles.h"
#include "platform/Platform.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace kolvanta::platform {
namespace {
using testing_support::TScratchDir;
using testing_support::WriteFileBytes;

struct TOpenFile {
    THandle Handle = NoHandle;
    ~TOpenFile() {
        if (Handle != NoHandle) {
            static_cast<void>(CloseFile(Handle));
        }
    }
};

TEST(ReadBlockAt, ReadsAtAnyOffset) {
    const TScratchDir Scratch("kolvanta-facts-");
    const std::filesystem::path Path = Scratch.Dir() / "data.csv";
    ASSERT_TRUE(WriteFileBytes(Path, "0123456789"));
    TOpenFile File;
    ASSERT_EQ(OpenFileForReading(Path.string(), File.Handle), TextResult::Ok);
    struct TCase {
        std::uint64_t Offset;
        std::size_t Size;
        std::string Expected;
    };
    const TCase Cases[] = {
        {7, 3, "789"}, {0, 4, "0123"}, {8, 10, "89"}, {10, 4, ""}, {25, 4, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Offset);
        std::string Buffer(Case.Size, '\0');
        std::size_t Got = 99;
        ASSERT_EQ(ReadBlockAt(File.Handle, Case.Offset, Buffer.data(), Case.Size, Got),
                  TextResult::Ok);
        EXPECT_EQ(Buffer.substr(0, Got), Case.Expected);
    }
}

TEST(QueryFileFacts, GivesSizeAndTellsAModificationApart) {
    const TScratchDir Scratch("kolvanta-facts-");
    const std::filesystem::path Path = Scratch.Dir() / "data.csv";
    ASSERT_TRUE(WriteFileBytes(Path, "a;1\r\n"));
    TFileFacts Before;
    {
        TOpenFile File;
        ASSERT_EQ(OpenFileForReading(Path.string(), File.Handle), TextResult::Ok);
        ASSERT_EQ(QueryFileFacts(File.Handle, Before), TextResult::Ok);
    }
    EXPECT_TRUE(Before.IsRegular);
    EXPECT_EQ(Before.Size, 5u);
    // The same size written again a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(WriteFileBytes(Path, "b;2\r\n"));
    TFileFacts After;
    TOpenFile File;
    ASSERT_EQ(OpenFileForReading(Path.string(), File.Handle), TextResult::Ok);
    ASSERT_EQ(QueryFileFacts(File.Handle, After), TextResult::Ok);
    EXPECT_EQ(After.Size, 5u);
    EXPECT_NE(After.Modified, Before.Modified);
}

TEST(UsableProcessorCount, IsAtLeastOne) {
    EXPECT_GE(UsableProcessorCount(), 1u);
}
// Space set aside for the output never shows in its size or bytes: a run
// that writes all of it, or stops short and gives the rest back, leaves
// exactly what it wrote. Ranges ahead of the writing, behind it or inside
// one set aside before all keep the file as it is.
TEST(ReserveFileSpace, LeavesTheSizeAndBytesAsWritten) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    struct TRange {
        std::uint64_t Offset;
        std::uint64_t Size;
    };
    const TRange Ranges[] = {{5, MiB}, {0, 3}, {2 * MiB, MiB}, {100, 4096}};
    const TScratchDir Scratch("kolvanta-reserve-");
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    TOpenFile File;
    ASSERT_EQ(CreateFileForWriting(Path.string(), File.Handle), TextResult::Ok);
    ASSERT_EQ(WriteBlock(File.Handle, "head;", 5), TextResult::Ok);
    bool Reserved = false;
    for (const TRange& Range : Ranges) {
        SCOPED_TRACE(Range.Offset);
        // A hint only: a system without it answers with a result code.
        Reserved =
            ReserveFileSpace(File.Handle, Range.Offset, Range.Size) == TextResult::Ok || Reserved;
        TFileFacts Facts;
        ASSERT_EQ(QueryFileFacts(File.Handle, Facts), TextResult::Ok);
        EXPECT_EQ(Facts.Size, 5u);
    }
    ASSERT_EQ(WriteBlock(File.Handle, "tail", 4), TextResult::Ok);
    if (Reserved) {
        EXPECT_EQ(ReleaseFileSpace(File.Handle), TextResult::Ok);
    }
    TFileFacts Facts;
    ASSERT_EQ(QueryFileFacts(File.Handle, Facts), TextResult::Ok);
    EXPECT_EQ(Facts.Size, 9u);
    ASSERT_EQ(CloseFile(File.Handle), TextResult::Ok);
    File.Handle = NoHandle;
    EXPECT_EQ(testing_support::ReadFileBytes(Path), "head;tail");
}

// The file system is the one that holds the file: its size as the
// standard library sees the folder, and room free within it.
TEST(QueryFreeSpace, GivesTheFileSystemThatHoldsTheFile) {
    const TScratchDir Scratch("kolvanta-space-");
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    TOpenFile File;
    ASSERT_EQ(CreateFileForWriting(Path.string(), File.Handle), TextResult::Ok);
    std::uint64_t Free = 0;
    std::uint64_t Total = 0;
    ASSERT_EQ(QueryFreeSpace(File.Handle, Free, Total), TextResult::Ok);
    const std::filesystem::space_info Space = std::filesystem::space(Scratch.Dir());
    EXPECT_EQ(Total, Space.capacity);
    EXPECT_LE(Free, Total);
    // Other processes may take or give back room between the two looks.
    constexpr std::uint64_t Drift = std::uint64_t{1} << 30;
    EXPECT_LE(Free, Space.available + Drift);
    EXPECT_GE(Free + Drift, Space.available);
}
} // namespace
} // namespace kolvanta::platform
