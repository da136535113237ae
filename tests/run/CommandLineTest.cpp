#include "run/CommandLine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
constexpr TUserError Valid = TUserError::None;
constexpr TUserError BadCount = TUserError::InvalidParameterCount;
constexpr TUserError Rejected = TUserError::InvalidParameters;

// Brackets around each argument keep empty ones and trailing blanks visible in a failure's trace:
// {"-H "} gives "[-H ] ", {""} gives "[] ", and an empty list gives an empty text.
std::string JoinArguments(const TArguments& Arguments) {
    std::string Joined;
    for (const std::string& Argument : Arguments) {
        Joined += "[" + Argument + "] ";
    }
    return Joined;
}

// The whole argument must match, with only the letter's case left open. Nothing is trimmed, so "-H
// " with its blank fails, and a second argument on either side makes it no help request.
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

// The number of arguments is judged before their content: the row with -N twice among five
// arguments expects BadCount, while the same repetition within four is Rejected in
// ReadsTheOptions.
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
    // Names that read the same under the POSIX and the Windows rule.
    struct TCase {
        std::string Input;
        std::string Output;
        std::string InName;
        std::string OutName;
    };
    // An output with a "/" keeps its own directory, and one without takes the input's: "dir/data"
    // with "out" gives "dir/out.txt". A suffix is appended and never replaces one already there,
    // hence "data.csv.csv". Under the Windows rule too, a drive's colon in the output does not
    // count as a directory, so "C:out" still gets "dir/" in front.
    const TCase Cases[] = {
        {"data", "out", "data.csv", "out.txt"},
        {"dir/data", "out", "dir/data.csv", "dir/out.txt"},
        {"dir/data", "sub/out", "dir/data.csv", "sub/out.txt"},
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
        // A failed parse ends the test here, since the names compared below mean something only
        // after a valid one.
        ASSERT_EQ(ParseCommandLine(Run, {Case.Input, Case.Output}), Valid);
        EXPECT_EQ(Run.InName, Case.InName);
        EXPECT_EQ(Run.OutName, Case.OutName);
    }
}

TEST(DeriveFileNames, FollowsEachSystemsNameRule) {
    // InName is the input with ".csv" under either rule; the output's name
    // is where the rules part: on POSIX only "/" is a delimiter, on Windows
    // "/", "\\" and a drive's ":" are.
    struct TCase {
        std::string Input;
        std::string Output;
        std::string PosixOutName;
        std::string WindowsOutName;
    };
    // For example, "log-10:30" with "out" has no directory on POSIX and gives "out.txt", while on
    // Windows the input is cut after its colon and gives "log-10:out.txt". With "*" the rules
    // agree, because the input's name is taken whole and nothing is cut.
    const TCase Cases[] = {
        {"dir\\data", "out", "out.txt", "dir\\out.txt"},
        {"dir/data", "sub\\out", "dir/sub\\out.txt", "sub\\out.txt"},
        {"a\\b/data", "*", "a\\b/data.txt", "a\\b/data.txt"},
        // Windows names: backslashes, drive letters and server shares.
        {"dir\\data", "sub\\out", "sub\\out.txt", "sub\\out.txt"},
        {"dir\\data", "*", "dir\\data.txt", "dir\\data.txt"},
        {"C:\\dir\\data", "out", "out.txt", "C:\\dir\\out.txt"},
        {"C:\\dir\\data", "D:out", "D:out.txt", "C:\\dir\\D:out.txt"},
        {"dir\\", "*", "dir\\.txt", "dir\\.txt"},
        {"dir\\data", "C:out", "C:out.txt", "dir\\C:out.txt"},
        {"dir/sub\\data", "out", "dir/out.txt", "dir/sub\\out.txt"},
        {"\\\\server\\share\\data", "*", "\\\\server\\share\\data.txt",
         "\\\\server\\share\\data.txt"},
        // A time in a log name, a drive-like prefix and a backslash are
        // ordinary bytes of a POSIX name.
        {"log-10:30", "out", "out.txt", "log-10:out.txt"},
        {"d/run:1", "res", "d/res.txt", "d/run:res.txt"},
        {"a\\b", "res", "res.txt", "a\\res.txt"},
        {"log-10:30", "*", "log-10:30.txt", "log-10:30.txt"},
        {"a\\b", "c\\d", "c\\d.txt", "c\\d.txt"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Input + " " + Case.Output);
        TRunState Posix;
        DeriveFileNames(Posix, Case.Input, Case.Output, platform::PosixNameRule);
        EXPECT_EQ(Posix.InName, Case.Input + ".csv");
        EXPECT_EQ(Posix.OutName, Case.PosixOutName);
        TRunState Windows;
        DeriveFileNames(Windows, Case.Input, Case.Output, platform::WindowsNameRule);
        EXPECT_EQ(Windows.InName, Case.Input + ".csv");
        EXPECT_EQ(Windows.OutName, Case.WindowsOutName);
    }
}

// The delimiter stays with the directory, so the two parts joined give the path back: "a/b/c"
// splits into "a/b/" and "c". A path without a delimiter is all file name, and one that ends in a
// delimiter has an empty file name.
TEST(FileNamePart, CutsAtTheLastDelimiterOfEachRule) {
    constexpr std::string_view Posix = platform::PosixNameRule.PathDelimiters;
    constexpr std::string_view Windows = platform::WindowsNameRule.PathDelimiters;
    struct TCase {
        std::string_view Path;
        // A set of single characters, not a sequence: the last occurrence of whichever one comes
        // latest decides, so "x/y\\z:w" is cut at its colon under the Windows rule.
        std::string_view Delimiters;
        std::string_view FileName;
        std::string_view Directory;
    };
    const TCase Cases[] = {
        {"data", Posix, "data", ""},
        {"a/b/c", Posix, "c", "a/b/"},
        {"dir/", Posix, "", "dir/"},
        {"", Posix, "", ""},
        {"log-10:30", Posix, "log-10:30", ""},
        {"a\\b", Posix, "a\\b", ""},
        {"x:y\\z/w", Posix, "w", "x:y\\z/"},
        {"data", Windows, "data", ""},
        {"log-10:30", Windows, "30", "log-10:"},
        {"a\\b", Windows, "b", "a\\"},
        {"x:y\\z/w", Windows, "w", "x:y\\z/"},
        {"x/y\\z:w", Windows, "w", "x/y\\z:"},
        {"C:", Windows, "", "C:"},
    };
    for (const TCase& Case : Cases) {
        // The views are copied into strings because a string_view cannot be joined with + to a
        // literal.
        SCOPED_TRACE(std::string(Case.Path) + " at " + std::string(Case.Delimiters));
        EXPECT_EQ(FileNamePart(Case.Path, Case.Delimiters), Case.FileName);
        EXPECT_EQ(DirectoryPart(Case.Path, Case.Delimiters), Case.Directory);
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
        {{"-S:\\t"}, Valid, '\t', false}, // backslash and t, as typed in quotes
        {{"-s:\\T"}, Valid, '\t', false},
        {{"-S:\\t", "-n"}, Valid, '\t', true},
        {{"-S:\\"}, Valid, '\\', false}, // a backslash alone is still itself
        {{"-S:t"}, Valid, 'T', false},   // what the shell leaves of a bare -S:\t
        {{"-S:\\tt"}, Rejected, ';', false},
        {{"-S:\\n"}, Rejected, ';', false},
        {{"-S:\\\\t"}, Rejected, ';', false},
        {{"-S:\\t", "-S:\t"}, Rejected, '\t', false},
        {{"-S:#", "-n"}, Valid, '#', true},
        {{"-n", "-S:#"}, Valid, '#', true},
        {{"-n"}, Valid, ';', true},
        {{"-N"}, Valid, ';', true},
        {{"-S:"}, Rejected, ';', false},
        {{"-S:;;"}, Rejected, ';', false},
        {{"-S"}, Rejected, ';', false},
        {{"-S:\xC3\xBC"}, Rejected, ';', false},     // a two-byte character
        {{"-S:\xE2\x80\xA0"}, Rejected, ';', false}, // a three-byte character
        {{"-S:\xA7"}, Valid, '\xA7', false},         // one byte of an 8-bit character set
        {{"-s:\xE4"}, Valid, '\xE4', false},         // only ASCII letters are upper-cased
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
