#include "run/FileOpening.h"

#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::MakeScratchDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

constexpr TUserError Opened = TUserError::None;
constexpr TUserError NotFound = TUserError::InputNotFound;
constexpr TUserError InputRefused = TUserError::CannotOpenInput;
constexpr TUserError OutputRefused = TUserError::CannotOpenOutput;

// A scratch directory holding the input data.csv ("a;b") and an existing
// output old.txt ("keep me"), so that every case can see whether the output
// was touched.
class OpenFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        Dir = MakeScratchDir("kolvanta-open-");
        WriteFileBytes(Dir / "data.csv", "a;b");
        WriteFileBytes(Dir / "old.txt", "keep me");
        Run = std::make_unique<TRunState>();
    }
    void TearDown() override {
        Run.reset();
        fs::remove_all(Dir);
    }

    TUserError OpenNames(const std::string& Input, const std::string& Output) {
        Run->InName = (Dir / Input).string();
        Run->OutName = (Dir / Output).string();
        return OpenFiles(*Run);
    }

    // Opens the two names in a fresh run and checks the result, that the
    // input and the existing output are unchanged, and which streams are open.
    void ExpectOpenResult(const std::string& Input, const std::string& Output,
                          TUserError Expected) {
        Run = std::make_unique<TRunState>();
        EXPECT_EQ(OpenNames(Input, Output), Expected);
        EXPECT_EQ(ReadFileBytes(Dir / "data.csv"), "a;b");
        EXPECT_EQ(ReadFileBytes(Dir / "old.txt"), "keep me");
        // The input stays open, unread, when only the output fails.
        EXPECT_EQ(Run->InFile.Mode, Expected == Opened || Expected == OutputRefused
                                        ? TStreamMode::Reading
                                        : TStreamMode::Closed);
        EXPECT_EQ(Run->OutFile.Mode,
                  Expected == Opened ? TStreamMode::Writing : TStreamMode::Closed);
    }

    fs::path Dir;
    std::unique_ptr<TRunState> Run;
};

TEST_F(OpenFilesTest, OpensTheInputAndCreatesTheOutput) {
    ASSERT_EQ(OpenNames("data.csv", "old.txt"), Opened);
    EXPECT_EQ(Run->InFile.Mode, TStreamMode::Reading);
    EXPECT_EQ(Run->OutFile.Mode, TStreamMode::Writing);
    EXPECT_EQ(ReadFileBytes(Dir / "old.txt"), ""); // emptied at once
    EXPECT_EQ(ReadFileBytes(Dir / "data.csv"), "a;b");
}

TEST_F(OpenFilesTest, ReportsTheFirstFailureAndSparesTheOutput) {
    fs::create_directory(Dir / "folder.csv");
    fs::create_hard_link(Dir / "data.csv", Dir / "hard.txt");
    struct TCase {
        const char* Input;
        const char* Output;
        TUserError Expected;
    };
    const TCase Cases[] = {
        {"missing.csv", "old.txt", NotFound},
        {"folder.csv", "old.txt", NotFound}, // a directory is no file
        {"data.csv", "no-dir/out.txt", OutputRefused},
        {"data.csv", "folder.csv", OutputRefused},
        {"data.csv", "hard.txt", OutputRefused}, // the output would be the input itself
        {"data.csv", "new.txt", Opened},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Input) + " " + Case.Output);
        ExpectOpenResult(Case.Input, Case.Output, Case.Expected);
    }
    EXPECT_FALSE(fs::exists(Dir / "no-dir"));
}
} // namespace
} // namespace kolvanta
