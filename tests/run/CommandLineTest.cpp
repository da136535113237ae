#include "run/CommandLine.h"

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

std::string JoinArguments(const TArguments& Arguments) {
    std::string Joined;
    for (const std::string& Argument : Arguments) {
        Joined += "[" + Argument + "] ";
    }
    return Joined;
}

TEST(IsHelpRequest, HoldsForOneArgumentReadingMinusH) {
    struct TCase {
        TArguments Arguments;
        bool Expected;
    };
    const TCase Cases[] = {
        {{"-H"}, true},       {{"-h"}, true},       {{}, false},
        {{"-H", "x"}, false}, {{"x", "-H"}, false}, {{"-HH"}, false},
        {{"H"}, false},       {{"-H "}, false},     {{"/H"}, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(JoinArguments(Case.Arguments));
        EXPECT_EQ(IsHelpRequest(Case.Arguments), Case.Expected);
    }
}

TEST(ParseCommandLine, WantsTwoToFourArguments) {
    struct TCase {
        TArguments Arguments;
        std::int32_t Expected;
    };
    const TCase Cases[] = {
        {{}, 1},
        {{"data"}, 1},
        {{"-H"}, 1}, // a help request is decided before, not here
        {{"data", "out"}, 0},
        {{"data", "out", "-N"}, 0},
        {{"data", "out", "-N", "-S:,"}, 0},
        {{"data", "out", "-N", "-S:,", "x"}, 1},
        {{"data", "out", "-N", "-S:,", "-N"}, 1}, // five, all looking valid
        {{"a", "b", "c", "d", "e", "f"}, 1},
        {{"-N", "out"}, 0}, // an option in place 1 or 2 is a file name
        {{"data", "-S:,"}, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(JoinArguments(Case.Arguments));
        TRunState Run;
        EXPECT_EQ(ParseCommandLine(Run, Case.Arguments), Case.Expected);
    }
}

TEST(ParseCommandLine, DerivesBothFileNames) {
    struct TCase {
        std::string Input;
        std::string Output;
        std::string InName;
        std::string OutName;
    };
    const TCase Cases[] = {
        {"data", "out", "data.csv", "out.txt"},
        {"dir/data", "out", "dir/data.csv", "dir/out.txt"},
        {"dir\\data", "out", "dir\\data.csv", "dir\\out.txt"},
        {"dir/data", "sub/out", "dir/data.csv", "sub/out.txt"},
        {"dir/data", "sub\\out", "dir/data.csv", "sub\\out.txt"},
        {"dir/data", "*", "dir/data.csv", "dir/data.txt"},
        {"a/b\\data", "*", "a/b\\data.csv", "a/b\\data.txt"},
        {"C:data", "*", "C:data.csv", "C:data.txt"},
        {"data.csv", "out.txt", "data.csv.csv", "out.txt.txt"},
        {"dir/", "*", "dir/.csv", "dir/.txt"},
        {"dir/data", "C:out", "dir/data.csv", "dir/C:out.txt"},
        {"/abs/data", "out", "/abs/data.csv", "/abs/out.txt"},
        {"data", "/abs/out", "data.csv", "/abs/out.txt"},
        {"dir/data", "**", "dir/data.csv", "dir/**.txt"}, // only a lone star takes the input's name
        {"-N", "out", "-N.csv", "out.txt"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Input + " " + Case.Output);
        TRunState Run;
        ASSERT_EQ(ParseCommandLine(Run, {Case.Input, Case.Output}), 0);
        EXPECT_EQ(Run.InName, Case.InName);
        EXPECT_EQ(Run.OutName, Case.OutName);
    }
}

TEST(ParseCommandLine, ReadsTheOptions) {
    struct TCase {
        TArguments Options;
        std::int32_t Expected;
        char Separator;
        bool SkipFirstLine;
    };
    const TCase Cases[] = {
        {{"-s:,"}, 0, ',', false},
        {{"-S:a"}, 0, 'A', false}, // taken from the upper-cased text
        {{"-S: "}, 0, ' ', false},
        {{"-S:\t"}, 0, '\t', false},
        {{"-S:7"}, 0, '7', false},
        {{"-S:#", "-n"}, 0, '#', true},
        {{"-n", "-S:#"}, 0, '#', true},
        {{"-n"}, 0, ';', true},
        {{"-N"}, 0, ';', true},
        {{"-S:"}, 2, ';', false},
        {{"-S:;;"}, 2, ';', false},
        {{"-S"}, 2, ';', false},
        {{"-S:\xC3\xBC"}, 2, ';', false}, // a two-byte character
        {{"-N:"}, 2, ';', false},
        {{"-NX"}, 2, ';', false},
        {{"N"}, 2, ';', false},
        {{""}, 2, ';', false},
        {{"-S:;", "-S:,"}, 2, ',', false},
        {{"-S:,", "-S:,"}, 2, ',', false},
        {{"-N", "-N"}, 2, ';', true},
        {{"-N", "-n"}, 2, ';', true},
        {{"-X", "-N"}, 2, ';', true}, // a rejected option does not end the loop
    };
    for (const TCase& Case : Cases) {
        // No file "data.csv" exists: the options are judged without looking.
        TArguments Arguments = {"data", "out"};
        Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
        SCOPED_TRACE(JoinArguments(Arguments));
        TRunState Run;
        EXPECT_EQ(ParseCommandLine(Run, Arguments), Case.Expected);
        // Settings matter only for a valid command line.
        if (Case.Expected == 0) {
            EXPECT_EQ(Run.Separator, Case.Separator);
            EXPECT_EQ(Run.SkipFirstLine, Case.SkipFirstLine);
        }
    }
}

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

    std::int32_t OpenNames(const std::string& Input, const std::string& Output) {
        Run->InName = (Dir / Input).string();
        Run->OutName = (Dir / Output).string();
        return OpenFiles(*Run);
    }

    // Opens the two names in a fresh run and checks the result, that the
    // input and the existing output are unchanged, and which streams are open.
    void ExpectOpenResult(const std::string& Input, const std::string& Output,
                          std::int32_t Expected) {
        Run = std::make_unique<TRunState>();
        EXPECT_EQ(OpenNames(Input, Output), Expected);
        EXPECT_EQ(ReadFileBytes(Dir / "data.csv"), "a;b");
        EXPECT_EQ(ReadFileBytes(Dir / "old.txt"), "keep me");
        // The input stays open, unread, when only the output fails.
        EXPECT_EQ(Run->InFile.Mode,
                  Expected == 0 || Expected == 4 ? TStreamMode::Reading : TStreamMode::Closed);
        EXPECT_EQ(Run->OutFile.Mode, Expected == 0 ? TStreamMode::Writing : TStreamMode::Closed);
    }

    fs::path Dir;
    std::unique_ptr<TRunState> Run;
};

TEST_F(OpenFilesTest, OpensTheInputAndCreatesTheOutput) {
    ASSERT_EQ(OpenNames("data.csv", "old.txt"), 0);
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
        std::int32_t Expected;
    };
    const TCase Cases[] = {
        {"missing.csv", "old.txt", 5},     {"folder.csv", "old.txt", 5}, // a directory is no file
        {"data.csv", "no-dir/out.txt", 4}, {"data.csv", "folder.csv", 4},
        {"data.csv", "hard.txt", 4}, // the output would be the input itself
        {"data.csv", "new.txt", 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Input) + " " + Case.Output);
        ExpectOpenResult(Case.Input, Case.Output, Case.Expected);
    }
    EXPECT_FALSE(fs::exists(Dir / "no-dir"));
}
} // namespace
} // namespace kolvanta
