#include "run/FileOpening.h"

#include "TestSupport.h"
#include "convert/OutputEmptying.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>

// A UNIX socket is the one entry that exists, is no directory, and yet no
// one, root included, can open for reading; only a system with UNIX sockets
// can make it.
#if __has_include(<sys/un.h>)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#define KOLVANTA_TEST_HAS_UNIX_SOCKETS 1
#endif

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::MakeScratchDir;
using testing_support::ReadFileBytes;
using testing_support::TryReadFileBytes;
using testing_support::WriteFileBytes;

constexpr TUserError Opened = TUserError::None;
constexpr TUserError NotFound = TUserError::InputNotFound;
constexpr TUserError InputRefused = TUserError::CannotOpenInput;
constexpr TUserError OutputRefused = TUserError::CannotOpenOutput;

// What a case needs beyond plain files and folders: symbolic links or a
// socket, which not every system (or every account on it) can make.
enum class TNeeds { Files, Links, Socket };

// A scratch directory holding the input data.csv ("a;b"), an existing output
// old.txt ("keep me"), a folder, a hard link to the input and, where the
// system can make them, symbolic links and a socket, so that every case can
// see whether the input or the output was touched.
class OpenFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        Dir = MakeScratchDir("kolvanta-open-");
        fs::create_directory(Dir / "folder.csv");
        WriteFileBytes(Dir / "data.csv", "a;b");
        fs::create_hard_link(Dir / "data.csv", Dir / "hard.txt");
        HasLinks = MakeLink("gone.csv", "dangling.csv") &&
                   MakeLink("folder.csv", "to-folder.csv") && MakeLink("data.csv", "to-data.csv") &&
                   MakeLink("data.csv", "soft.txt");
        HasSocket = MakeSocket("socket.csv");
    }
    void TearDown() override {
#ifdef KOLVANTA_TEST_HAS_UNIX_SOCKETS
        if (Socket >= 0) {
            close(Socket);
        }
#endif
        fs::remove_all(Dir);
    }

    // A symbolic link Name to Target; false where none can be made.
    bool MakeLink(const std::string& Target, const std::string& Name) {
        std::error_code Error;
        if (fs::is_directory(Dir / Target)) {
            fs::create_directory_symlink(Dir / Target, Dir / Name, Error);
        } else {
            fs::create_symlink(Dir / Target, Dir / Name, Error);
        }
        return !Error;
    }

    // Binds a UNIX socket under Name; false where there are none.
    bool MakeSocket(const std::string& Name) {
#ifdef KOLVANTA_TEST_HAS_UNIX_SOCKETS
        const std::string Path = (Dir / Name).string();
        sockaddr_un Address{};
        if (Path.size() >= sizeof Address.sun_path) {
            return false;
        }
        Socket = socket(AF_UNIX, SOCK_STREAM, 0);
        Address.sun_family = AF_UNIX;
        Path.copy(Address.sun_path, Path.size());
        return Socket >= 0 &&
               bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
#else
        static_cast<void>(Name);
        return false;
#endif
    }

    bool CanMake(TNeeds Needs) const {
        return Needs == TNeeds::Files || (Needs == TNeeds::Links && HasLinks) ||
               (Needs == TNeeds::Socket && HasSocket);
    }

    fs::path Dir;
    bool HasLinks = false;
    bool HasSocket = false;
    int Socket = -1;
};

TEST_F(OpenFilesTest, OpensOrReportsTheFirstFailureAndSparesTheOutput) {
    struct TCase {
        const char* Input;
        const char* Output;
        TUserError Expected;
        TNeeds Needs;
    };
    const TCase Cases[] = {
        {"data.csv", "old.txt", Opened, TNeeds::Files}, // the old output is emptied
        {"data.csv", "new.txt", Opened, TNeeds::Files},
        {"missing.csv", "old.txt", NotFound, TNeeds::Files},
        {"folder.csv", "old.txt", NotFound, TNeeds::Files}, // a directory is no file
        {"data.csv", "no-dir/out.txt", OutputRefused, TNeeds::Files},
        {"data.csv", "folder.csv", OutputRefused, TNeeds::Files},
        {"data.csv", "hard.txt", OutputRefused, TNeeds::Files}, // the output is the input
        // Links are judged by their targets.
        {"dangling.csv", "old.txt", NotFound, TNeeds::Links},
        {"to-folder.csv", "old.txt", NotFound, TNeeds::Links},
        {"data.csv", "soft.txt", OutputRefused, TNeeds::Links}, // the output is the input
        {"to-data.csv", "data.csv", OutputRefused, TNeeds::Links},
        {"to-data.csv", "new.txt", Opened, TNeeds::Links},
        {"socket.csv", "old.txt", InputRefused, TNeeds::Socket},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Input) + " " + Case.Output);
        if (!CanMake(Case.Needs)) {
            std::cout << "not run, its entries cannot be made here: " << Case.Input << ' '
                      << Case.Output << '\n';
            continue;
        }
        WriteFileBytes(Dir / "old.txt", "keep me");
        fs::remove(Dir / "new.txt");
        auto Run = std::make_unique<TRunState>();
        Run->InName = (Dir / Case.Input).string();
        Run->OutName = (Dir / Case.Output).string();
        EXPECT_EQ(OpenFiles(*Run), Case.Expected);
        EXPECT_EQ(ReadFileBytes(Dir / "data.csv"), "a;b");
        if (Case.Expected == Opened) {
            // An opened output is cut once the conversion starts.
            TOutputEmptying Emptying;
            PrepareEmptying(Emptying, Run->OutFile.Handle);
            EXPECT_EQ(ReachEmptying(Emptying, TEmptyingMoment::Ending), platform::TextResult::Ok);
            EXPECT_EQ(TryReadFileBytes(Dir / Case.Output), std::string());
        } else {
            EXPECT_EQ(ReadFileBytes(Dir / "old.txt"), "keep me");
        }
        // The input stays open, unread, when only the output fails.
        EXPECT_EQ(Run->InFile.Mode, Case.Expected == Opened || Case.Expected == OutputRefused
                                        ? TStreamMode::Reading
                                        : TStreamMode::Closed);
        EXPECT_EQ(Run->OutFile.Mode,
                  Case.Expected == Opened ? TStreamMode::Writing : TStreamMode::Closed);
    }
    EXPECT_FALSE(fs::exists(Dir / "no-dir"));
}
} // namespace
} // namespace kolvanta
