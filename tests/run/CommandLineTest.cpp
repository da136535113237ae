#include "run/CommandLine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
constexpr TUserError Valid = TUserError::None;
constexpr TUserError BadCount = TUserError::InvalidParameterCount;
constexpr TUserError Rejected = TUserError::InvalidParameters;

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
        TUserError Expected;
    };
    const TCase Cases[] = {
        {{}, BadCount},
        {{"data"}, BadCount},
        {{"-H"}, BadCount}, // a help request is decided before, not here
        {{"data", "out"}, Valid},
        {{"data", "out", "-N"}, Valid},
        {{"data", "out", "-N", "-S:,"}, Valid},
        {{"data", "out", "-N", "-S:,", "x"}, BadCount},
        {{"data", "out", "-N", "-S:,", "-N"}, BadCount}, // five, all looking valid
        {{"a", "b", "c", "d", "e", "f"}, BadCount},
        {{"-N", "out"}, Valid}, // an option in place 1 or 2 is a file name
        {{"data", "-S:,"}, Valid},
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
        // Windows names: backslashes, drive letters and server shares are
        // cut the same way on every system.
        {"dir\\data", "sub\\out", "dir\\data.csv", "sub\\out.txt"},
        {"dir\\data", "*", "dir\\data.csv", "dir\\data.txt"},
        {"C:\\dir\\data", "out", "C:\\dir\\data.csv", "C:\\dir\\out.txt"},
        {"C:\\dir\\data", "D:out", "C:\\dir\\data.csv", "C:\\dir\\D:out.txt"},
        {"dir\\", "*", "dir\\.csv", "dir\\.txt"},
        {"dir\\data", "C:out", "dir\\data.csv", "dir\\C:out.txt"},
        {"dir/sub\\data", "out", "dir/sub\\data.csv", "dir/sub\\out.txt"},
        {"\\\\server\\share\\data", "*", "\\\\server\\share\\data.csv",
         "\\\\server\\share\\data.txt"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Input + " " + Case.Output);
        TRunState Run;
        ASSERT_EQ(ParseCommandLine(Run, {Case.Input, Case.Output}), Valid);
        EXPECT_EQ(Run.InName, Case.InName);
        EXPECT_EQ(Run.OutName, Case.OutName);
    }
}

TEST(ParseCommandLine, ReadsTheOptions) {
    struct TCase {
        TArguments Options;
        TUserError Expected;
        char Separator;
        bool SkipFirstLine;
    };
    const TCase Cases[] = {
        {{"-s:,"}, Valid, ',', false},
        {{"-S:a"}, Valid, 'A', false}, // taken from the upper-cased text
        {{"-S: "}, Valid, ' ', false},
        {{"-S:\t"}, Valid, '\t', false},
        {{"-S:7"}, Valid, '7', false},
        {{"-S:#", "-n"}, Valid, '#', true},
        {{"-n", "-S:#"}, Valid, '#', true},
        {{"-n"}, Valid, ';', true},
        {{"-N"}, Valid, ';', true},
        {{"-S:"}, Rejected, ';', false},
        {{"-S:;;"}, Rejected, ';', false},
        {{"-S"}, Rejected, ';', false},
        {{"-S:\xC3\xBC"}, Rejected, ';', false}, // a two-byte character
        {{"-N:"}, Rejected, ';', false},
        {{"-NX"}, Rejected, ';', false},
        {{"N"}, Rejected, ';', false},
        {{""}, Rejected, ';', false},
        {{"-S:;", "-S:,"}, Rejected, ',', false},
        {{"-S:,", "-S:,"}, Rejected, ',', false},
        {{"-N", "-N"}, Rejected, ';', true},
        {{"-N", "-n"}, Rejected, ';', true},
        {{"-X", "-N"}, Rejected, ';', true}, // a rejected option does not end the loop
    };
    for (const TCase& Case : Cases) {
        // No file "data.csv" exists: the options are judged without looking.
        TArguments Arguments = {"data", "out"};
        Arguments.insert(Arguments.end(), Case.Options.begin(), Case.Options.end());
        SCOPED_TRACE(JoinArguments(Arguments));
        TRunState Run;
        EXPECT_EQ(ParseCommandLine(Run, Arguments), Case.Expected);
        // Settings matter only for a valid command line.
        if (Case.Expected == Valid) {
            EXPECT_EQ(Run.Separator, Case.Separator);
            EXPECT_EQ(Run.SkipFirstLine, Case.SkipFirstLine);
        }
    }
}
} // namespace
} // namespace kolvanta
