// Opening the two files of a conversion where the entries are POSIX ones:
// symbolic links and a socket.
#include "TestSupport.h"
#include "run/FileOpening.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::MakeScratchDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr TUserError Opened = TUserError::None;
// Expected for a link that leads to a folder as well as for one that leads nowhere.
constexpr TUserError NotFound = TUserError::InputNotFound;
constexpr TUserError InputRefused = TUserError::CannotOpenInput;
constexpr TUserError OutputRefused = TUserError::CannotOpenOutput;

// Each test gets its own directory holding an input and an old output. There is room for one
// socket descriptor, so a test calls MakeSocket at most once.
class PosixOpenFiles : public testing::Test {
  protected:
    void SetUp() override {
        Dir = MakeScratchDir("kolvanta-posix-open-");
        WriteFileBytes(Dir / "data.csv", "a;b");
        WriteFileBytes(Dir / "old.txt", "keep me");
    }
    void TearDown() override {
        // Still -1 when no socket was made. Closing the descriptor leaves the socket's directory
        // entry, which goes with the folder below.
        if (Socket >= 0) {
            close(Socket);
        }
        // Removes links as entries and does not follow them.
        fs::remove_all(Dir);
    }

    // Binds a UNIX socket under Name: an existing entry that is no
    // directory, yet that no one, root included, can open for reading.
    void MakeSocket(const std::string& Name) {
        const std::string Path = (Dir / Name).string();
        Socket = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(Socket, 0);
        // Zeroed first, because the copy below writes no terminating null.
        sockaddr_un Address{};
        Address.sun_family = AF_UNIX;
        // Strictly less, so that one zero byte remains behind the path.
        ASSERT_LT(Path.size(), sizeof Address.sun_path);
        Path.copy(Address.sun_path, Path.size());
        // Binding is what creates the entry in the directory; nothing has to listen on it.
        ASSERT_EQ(bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address), 0);
    }

    fs::path Dir;
    int Socket = -1;
};

TEST_F(PosixOpenFiles, JudgesLinksByTheirTargetsAndSparesTheOutput) {
    fs::create_directory(Dir / "folder.csv");
    fs::create_symlink(Dir / "gone.csv", Dir / "dangling.csv");
    fs::create_symlink(Dir / "folder.csv", Dir / "to-folder.csv");
    fs::create_symlink(Dir / "data.csv", Dir / "to-data.csv");
    fs::create_symlink(Dir / "data.csv", Dir / "soft.txt");
    // An ASSERT inside the helper only leaves the helper; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(MakeSocket("socket.csv"));
    struct TCase {
        const char* Input;
        const char* Output;
        TUserError Expected;
    };
    // The two refused outputs reach data.csv from opposite sides, once by a linked output and once
    // by a linked input, so comparing the names alone would miss both.
    const TCase Cases[] = {
        {"dangling.csv", "old.txt", NotFound},
        {"to-folder.csv", "old.txt", NotFound},
        {"socket.csv", "old.txt", InputRefused},
        {"data.csv", "soft.txt", OutputRefused}, // the output would be the input itself
        {"to-data.csv", "data.csv", OutputRefused},
        {"to-data.csv", "new.txt", Opened},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Input) + " " + Case.Output);
        auto Run = std::make_unique<TRunState>();
        Run->InName = (Dir / Case.Input).string();
        Run->OutName = (Dir / Case.Output).string();
        EXPECT_EQ(OpenFiles(*Run), Case.Expected);
        EXPECT_EQ(ReadFileBytes(Dir / "data.csv"), "a;b");
        // The first three cases name this file as output, so a failed input must leave it uncut.
        EXPECT_EQ(ReadFileBytes(Dir / "old.txt"), "keep me");
        // A refused output leaves the input open: data.csv with soft.txt ends as Reading and
        // Closed, dangling.csv with old.txt as Closed and Closed.
        EXPECT_EQ(Run->InFile.Mode, Case.Expected == Opened || Case.Expected == OutputRefused
                                        ? TStreamMode::Reading
                                        : TStreamMode::Closed);
        EXPECT_EQ(Run->OutFile.Mode,
                  Case.Expected == Opened ? TStreamMode::Writing : TStreamMode::Closed);
    }
}
} // namespace
} // namespace kolvanta
