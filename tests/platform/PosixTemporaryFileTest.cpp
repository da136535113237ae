// The temporary file of an input read once, where the folder and the pipe
// are POSIX ones: TMPDIR moves the file, no name of it is ever left in the
// folder, and a pipe is copied whole however its writer cuts it.
#include "TestFiles.h"
#include "convert/InputCopy.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::TScratchDir;

// Points TMPDIR at a folder for as long as it lives.
class TTemporaryFolder {
  public:
    explicit TTemporaryFolder(const fs::path& Folder) {
        if (const char* Old = std::getenv("TMPDIR")) {
            Saved = Old;
            HadOne = true;
        }
        setenv("TMPDIR", Folder.c_str(), 1);
    }
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;
    ~TTemporaryFolder() {
        if (HadOne) {
            setenv("TMPDIR", Saved.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

  private:
    std::string Saved;
    bool HadOne = false;
};

bool FolderIsEmpty(const fs::path& Folder) {
    return fs::directory_iterator(Folder) == fs::directory_iterator();
}

TEST(CreateTemporaryFile, IsReadableWritableAndHasNoNameInTheFolder) {
    const TScratchDir Scratch("kolvanta-temporary-");
    const TTemporaryFolder Folder(Scratch.Dir());
    platform::THandle Handle = platform::NoHandle;
    ASSERT_EQ(platform::CreateTemporaryFile(Handle), platform::TextResult::Ok);
    EXPECT_TRUE(FolderIsEmpty(Scratch.Dir()));
    const std::string Bytes = "a;b\r\n\x1A\xFF";
    EXPECT_EQ(platform::WriteBlock(Handle, Bytes.data(), Bytes.size()), platform::TextResult::Ok);
    std::string Back(Bytes.size(), '\0');
    std::size_t Got = 0;
    EXPECT_EQ(platform::ReadBlockAt(Handle, 0, Back.data(), Back.size(), Got),
              platform::TextResult::Ok);
    EXPECT_EQ(Got, Bytes.size());
    EXPECT_EQ(Back, Bytes);
    EXPECT_TRUE(FolderIsEmpty(Scratch.Dir()));
    EXPECT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
    EXPECT_TRUE(FolderIsEmpty(Scratch.Dir()));
}

TEST(CreateTemporaryFile, FolderThatDoesNotExistIsRefused) {
    const TScratchDir Scratch("kolvanta-temporary-");
    const TTemporaryFolder Folder(Scratch.Dir() / "missing");
    platform::THandle Handle = platform::NoHandle;
    EXPECT_EQ(platform::CreateTemporaryFile(Handle), platform::TextResult::FileNotFound);
    EXPECT_EQ(Handle, platform::NoHandle);
}

// A writer that gives the pipe its bytes in pieces of every size, more
// than a pipe holds in all, and a Ctrl-Z after which it goes on writing.
TEST(CopyInput, CopiesAPipeToItsFirstCtrlZAndLeavesNoFile) {
    const TScratchDir Scratch("kolvanta-temporary-");
    const TTemporaryFolder Folder(Scratch.Dir());
    std::string Before;
    for (int Line = 0; Line < 200000; ++Line) {
        Before += "item-" + std::to_string(Line) + ";" + std::to_string(Line % 97) + "\n";
    }
    int Ends[2];
    ASSERT_EQ(pipe(Ends), 0);
    std::thread Writer([&] {
        const std::string All = Before + "\x1A" + "after;the;end\n";
        std::size_t Done = 0;
        for (std::size_t Piece = 1; Done < All.size(); Piece = Piece * 3 % 100003 + 1) {
            const std::size_t Size = std::min(Piece, All.size() - Done);
            const ssize_t Put = write(Ends[1], All.data() + Done, Size);
            if (Put <= 0) {
                break;
            }
            Done += static_cast<std::size_t>(Put);
        }
        close(Ends[1]);
    });
    TextStream In;
    In.Handle = Ends[0];
    In.Mode = TStreamMode::Reading;
    TInputCopy Copy;
    const TByteSource Source = CopyInput(In, Copy);
    Writer.join();
    ASSERT_EQ(Source.Size, Before.size());
    std::string Back(Before.size(), '\0');
    std::size_t Got = 0;
    ASSERT_EQ(ReadSourceAt(Source, 0, Back.data(), Back.size(), Got), platform::TextResult::Ok);
    EXPECT_EQ(Got, Before.size());
    EXPECT_TRUE(Back == Before);
    EXPECT_TRUE(FolderIsEmpty(Scratch.Dir()));
}
} // namespace
} // namespace kolvanta
