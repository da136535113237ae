// The temporary file of an input read once, where the folder and the pipe
// are POSIX ones: the folder given holds the file, no name of it is ever
// left there, and a pipe is copied whole however its writer cuts it; and
// TMPDIR, which names that folder, as the environment gives it to the run.
#include "TestFiles.h"
#include "convert/InputCopy.h"
#include "platform/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::TScratchDir;

// Sets TMPDIR to a value, or unsets it, for as long as it lives.
class TTmpdirSetting {
  public:
    explicit TTmpdirSetting(const char* Folder) {
        if (const char* Old = std::getenv("TMPDIR")) {
            Saved = Old;
            HadOne = true;
        }
        if (Folder != nullptr) {
            setenv("TMPDIR", Folder, 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    TTmpdirSetting(const TTmpdirSetting&) = delete;
    TTmpdirSetting& operator=(const TTmpdirSetting&) = delete;
    ~TTmpdirSetting() {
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
    platform::THandle Handle = platform::NoHandle;
    ASSERT_EQ(platform::CreateTemporaryFile(Scratch.Dir().string(), Handle),
              platform::TextResult::Ok);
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
    platform::THandle Handle = platform::NoHandle;
    EXPECT_EQ(platform::CreateTemporaryFile((Scratch.Dir() / "missing").string(), Handle),
              platform::TextResult::FileNotFound);
    EXPECT_EQ(Handle, platform::NoHandle);
}

// A writer that gives the pipe its bytes in pieces of every size, more
// than a pipe holds in all, and a Ctrl-Z after which it goes on writing.
TEST(CopyInput, CopiesAPipeToItsFirstCtrlZAndLeavesNoFile) {
    const TScratchDir Scratch("kolvanta-temporary-");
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
    const TByteSource Source = CopyInput(In, Copy, Scratch.Dir().string());
    Writer.join();
    ASSERT_EQ(Source.Size, Before.size());
    std::string Back(Before.size(), '\0');
    std::size_t Got = 0;
    ASSERT_EQ(ReadSourceAt(Source, 0, Back.data(), Back.size(), Got), platform::TextResult::Ok);
    EXPECT_EQ(Got, Before.size());
    EXPECT_TRUE(Back == Before);
    EXPECT_TRUE(FolderIsEmpty(Scratch.Dir()));
}

// Unset and set to nothing are told apart; the bytes come as they are.
TEST(ReadEnvironmentVariable, TellsUnsetFromEmptyAndKeepsTheBytes) {
    struct TCase {
        const char* Value;
        std::optional<std::string> Read;
    };
    const TCase Cases[] = {
        {nullptr, std::nullopt},
        {"", std::string()},
        {"/var/tmp", std::string("/var/tmp")},
        {"/tmp/caf\xC3\xA9 \xFF;x", std::string("/tmp/caf\xC3\xA9 \xFF;x")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Value == nullptr ? "(unset)" : Case.Value);
        const TTmpdirSetting Folder(Case.Value);
        EXPECT_EQ(platform::ReadEnvironmentVariable("TMPDIR"), Case.Read);
    }
}
} // namespace
} // namespace kolvanta
