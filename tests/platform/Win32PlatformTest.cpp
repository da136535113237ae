// The Windows layer: names with backslashes and drive letters, the share
// modes of the two opens, the existence test, the error numbers, the
// splitting of the UTF-16 command line, the code page conversion, the
// temporary file and the reading of an environment variable.
#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/PlatformWin32.h"
#include "run/CommandLine.h"
#include "run/FileOpening.h"
#include "run/RunState.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::MakeScratchDir;
using testing_support::ToHex;
using testing_support::WriteFileBytes;

// The path of a UTF-8 name, as the program hands it to the system.
fs::path PathOf(const std::string& Name) {
    return fs::path(std::u8string(Name.begin(), Name.end()));
}

// A scratch directory of its own, made the current directory for the test.
class Win32Files : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = MakeScratchDir("kolvanta-win32-");
        Previous = fs::current_path();
        fs::current_path(Dir);
    }
    void TearDown() override {
        for (const platform::THandle Handle : Handles) {
            platform::CloseFile(Handle);
        }
        fs::current_path(Previous);
        std::error_code Ignored;
        fs::remove_all(Dir, Ignored);
    }
    // The name of an entry of the scratch directory as the program gets
    // one: UTF-8 with backslashes.
    std::string NameOf(std::string_view Relative) const {
        const std::u8string Base = Dir.u8string();
        return std::string(Base.begin(), Base.end()) + "\\" + std::string(Relative);
    }
    // Keeps a handle open until the test ends.
    void Hold(platform::THandle Handle) { Handles.push_back(Handle); }

    fs::path Dir;
    fs::path Previous;
    std::vector<platform::THandle> Handles;
};

TEST_F(Win32Files, OpensNamesWithBackslashesSlashesAndDriveLetters) {
    fs::create_directory(Dir / "sub");
    WriteFileBytes(Dir / "sub" / "data.csv", "a;b\r\n");
    WriteFileBytes(Dir / "top.csv", "a;b\r\n");
    const std::string Drive = Dir.root_name().string(); // "C:"
    struct TCase {
        std::vector<std::string> Arguments;
        fs::path Output;
    };
    const TCase Cases[] = {
        {{"sub\\data", "*"}, "sub/data.txt"},
        {{"sub/data", "out"}, "sub/out.txt"},
        {{NameOf("sub") + "\\data", "*"}, "sub/data.txt"},
        {{"sub\\data", "sub\\other"}, "sub/other.txt"},
        // A drive with no path is that drive's current directory.
        {{Drive + "top", "*"}, "top.txt"},
        {{Drive + "sub\\data", "*"}, "sub/data.txt"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Arguments[0] + " " + Case.Arguments[1]);
        fs::remove(Dir / Case.Output);
        auto Run = std::make_unique<TRunState>();
        ASSERT_EQ(ParseCommandLine(*Run, Case.Arguments), TUserError::None);
        EXPECT_EQ(OpenFiles(*Run), TUserError::None);
        EXPECT_TRUE(fs::exists(Dir / Case.Output));
    }
}

TEST_F(Win32Files, AnOpenFileRefusesEveryWriter) {
    enum class TOpen { Read, Write };
    struct TCase {
        TOpen First;
        TOpen Second;
        std::uint16_t Expected;
    };
    const TCase Cases[] = {
        {TOpen::Read, TOpen::Read, 0},
        {TOpen::Read, TOpen::Write, 5},
        {TOpen::Write, TOpen::Read, 5},
        {TOpen::Write, TOpen::Write, 5},
    };
    auto Open = [](TOpen How, const std::string& Name, platform::THandle& Handle) {
        return How == TOpen::Read ? platform::OpenFileForReading(Name, Handle)
                                  : platform::CreateFileForWriting(Name, Handle);
    };
    int Number = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Number);
        const std::string Name = NameOf("shared" + std::to_string(Number++) + ".txt");
        WriteFileBytes(PathOf(Name), "kept");
        platform::THandle First = platform::NoHandle;
        ASSERT_EQ(Open(Case.First, Name, First), platform::TextResult::Ok);
        Hold(First);
        platform::THandle Second = platform::NoHandle;
        EXPECT_EQ(static_cast<std::uint16_t>(Open(Case.Second, Name, Second)), Case.Expected);
        if (Case.Expected == 0) {
            Hold(Second);
        } else {
            EXPECT_EQ(Second, platform::NoHandle);
        }
    }
}

TEST_F(Win32Files, OthersMayReadAnOpenFileButNotWriteIt) {
    // The C runtime opens files sharing both reading and writing, like most
    // programs, so only the program's own share mode can refuse it.
    const bool Writing[] = {false, true};
    for (const bool Writer : Writing) {
        SCOPED_TRACE(Writer ? "open for writing" : "open for reading");
        const std::string Name = NameOf(Writer ? "written.txt" : "read.txt");
        WriteFileBytes(PathOf(Name), "kept");
        platform::THandle Handle = platform::NoHandle;
        ASSERT_EQ(Writer ? platform::CreateFileForWriting(Name, Handle)
                         : platform::OpenFileForReading(Name, Handle),
                  platform::TextResult::Ok);
        Hold(Handle);
        std::ifstream Reader(PathOf(Name), std::ios::binary);
        EXPECT_TRUE(Reader.is_open());
        std::ofstream Appender(PathOf(Name), std::ios::binary | std::ios::app);
        EXPECT_FALSE(Appender.is_open());
    }
}

TEST_F(Win32Files, CreatingReplacesAnExistingFile) {
    const std::string Name = NameOf("old.txt");
    WriteFileBytes(PathOf(Name), "old contents");
    platform::THandle Handle = platform::NoHandle;
    ASSERT_EQ(platform::CreateFileForWriting(Name, Handle), platform::TextResult::Ok);
    EXPECT_EQ(platform::WriteBlock(Handle, "new", 3), platform::TextResult::Ok);
    EXPECT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
    EXPECT_EQ(fs::file_size(PathOf(Name)), 3u);
}

TEST_F(Win32Files, NamesAreUtf8) {
    // "Zürich, 東京"
    const std::string Name = NameOf("Z\xC3\xBCrich, \xE6\x9D\xB1\xE4\xBA\xAC.csv");
    platform::THandle Handle = platform::NoHandle;
    ASSERT_EQ(platform::CreateFileForWriting(Name, Handle), platform::TextResult::Ok);
    EXPECT_EQ(platform::WriteBlock(Handle, "x\r\n", 3), platform::TextResult::Ok);
    EXPECT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
    EXPECT_TRUE(fs::exists(Dir / L"Z\u00FCrich, \u6771\u4EAC.csv"));
    EXPECT_TRUE(platform::FileExists(Name));

    ASSERT_EQ(platform::OpenFileForReading(Name, Handle), platform::TextResult::Ok);
    char Buffer[16];
    std::size_t BytesRead = 0;
    EXPECT_EQ(platform::ReadBlock(Handle, Buffer, sizeof Buffer, BytesRead),
              platform::TextResult::Ok);
    EXPECT_EQ(std::string(Buffer, BytesRead), "x\r\n");
    EXPECT_EQ(platform::ReadBlock(Handle, Buffer, sizeof Buffer, BytesRead),
              platform::TextResult::Ok);
    EXPECT_EQ(BytesRead, 0u);
    EXPECT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
}

TEST_F(Win32Files, FailedOpensGiveTheSystemsErrorNumbers) {
    fs::create_directory(Dir / "dir");
    struct TCase {
        std::string Name;
        bool Writing;
        std::uint16_t Expected;
    };
    const TCase Cases[] = {
        {"missing.csv", false, 2},     // file not found
        {"nodir\\data.csv", false, 3}, // path not found
        {"nodir\\out.txt", true, 3},   //
        {"dir", false, 5},             // a directory is refused
        {"dir", true, 5},              //
        {"a\x01"
         "b.txt",
         true, 123}, // the system refuses the name
        // A zero byte would cut the name short: refused, not taken as data.csv.
        {std::string("data.csv\0junk", 13), false, 123},
        {std::string("data.csv\0junk", 13), true, 123},
    };
    WriteFileBytes(Dir / "data.csv", "a");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        platform::THandle Handle = platform::NoHandle;
        const std::uint16_t Code = static_cast<std::uint16_t>(
            Case.Writing ? platform::CreateFileForWriting(Case.Name, Handle)
                         : platform::OpenFileForReading(Case.Name, Handle));
        EXPECT_EQ(Code, Case.Expected);
        EXPECT_EQ(Handle, platform::NoHandle);
    }
}

TEST_F(Win32Files, ExistenceTestTakesOnlyFiles) {
    fs::create_directory(Dir / "dir");
    WriteFileBytes(Dir / "data.csv", "a");
    struct TCase {
        std::string Name;
        bool Expected;
    };
    const TCase Cases[] = {
        {"data.csv", true},
        {"DATA.CSV", true}, // names are compared without case
        {NameOf("data.csv"), true},
        {"dir", false},
        {"dir\\", false},
        {"missing.csv", false},
        {"dir\\missing.csv", false},
        {std::string("data.csv\0x", 10), false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(platform::FileExists(Case.Name), Case.Expected);
    }
}

TEST_F(Win32Files, ExistenceTestJudgesALinkByItsTarget) {
    fs::create_directory(Dir / "dir");
    WriteFileBytes(Dir / "data.csv", "a");
    // The C++ library of this tool chain cannot make symbolic links, the
    // command shell can, given the privilege (or developer mode).
    const int Status = std::system(
        "mklink to-file.csv data.csv >nul 2>&1 && mklink /d to-dir.csv dir >nul 2>&1 && "
        "mklink dangling.csv gone.csv >nul 2>&1");
    if (Status != 0 || !fs::is_symlink(Dir / "to-file.csv")) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    EXPECT_TRUE(platform::FileExists("to-file.csv"));
    EXPECT_FALSE(platform::FileExists("to-dir.csv"));
    EXPECT_FALSE(platform::FileExists("dangling.csv"));
    EXPECT_TRUE(platform::SameFile("to-file.csv", "data.csv"));
}

TEST_F(Win32Files, LongNamesAreNeverShortened) {
    // A file whose whole name is 255 code units long, and the same name
    // continued: the longer one must not find, open or replace the shorter.
    std::string Sub(50, 'd');
    while (NameOf(Sub).size() + 60 < 255) {
        Sub += "\\" + std::string(50, 'd');
    }
    fs::create_directories(PathOf(NameOf(Sub)));
    std::string Name = NameOf(Sub) + "\\";
    Name += std::string(255 - Name.size(), 'f');
    ASSERT_EQ(Name.size(), 255u);
    WriteFileBytes(PathOf(Name), "short");
    ASSERT_TRUE(platform::FileExists(Name));

    const std::string Longer = Name + "g.csv";
    EXPECT_FALSE(platform::FileExists(Longer));
    platform::THandle Handle = platform::NoHandle;
    EXPECT_NE(platform::OpenFileForReading(Longer, Handle), platform::TextResult::Ok);
    if (platform::CreateFileForWriting(Longer, Handle) == platform::TextResult::Ok) {
        platform::CloseFile(Handle);
        EXPECT_TRUE(fs::exists(PathOf(Longer)));
    }
    EXPECT_EQ(fs::file_size(PathOf(Name)), 5u);
}

TEST_F(Win32Files, SameFileComparesVolumeAndIndex) {
    fs::create_directory(Dir / "dir");
    WriteFileBytes(Dir / "dir" / "data.csv", "a");
    WriteFileBytes(Dir / "dir" / "other.csv", "a");
    // The input is open for reading and the output for writing, each
    // sharing only reading, while they are compared.
    platform::THandle Held = platform::NoHandle;
    ASSERT_EQ(platform::OpenFileForReading("dir\\data.csv", Held), platform::TextResult::Ok);
    Hold(Held);
    ASSERT_EQ(platform::CreateFileForWriting("dir\\out.txt", Held), platform::TextResult::Ok);
    Hold(Held);
    struct TCase {
        std::string First;
        std::string Second;
        bool Expected;
    };
    const TCase Cases[] = {
        {"dir\\data.csv", "dir/data.csv", true},
        {"dir\\data.csv", "DIR\\DATA.CSV", true},
        {"dir\\data.csv", NameOf("dir\\data.csv"), true},
        {"dir\\data.csv", "dir\\..\\dir\\data.csv", true},
        {"dir\\out.txt", "dir/out.txt", true},
        {"dir\\data.csv", "dir\\other.csv", false},
        {"dir\\data.csv", "dir\\out.txt", false},
        {"dir\\data.csv", "dir\\missing.csv", false},
        {"dir\\missing.csv", "dir\\missing.csv", false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.First + " " + Case.Second);
        EXPECT_EQ(platform::SameFile(Case.First, Case.Second), Case.Expected);
    }
}

TEST(Win32Errors, MapsSystemErrorNumbersToResultCodes) {
    struct TCase {
        unsigned long Error;
        std::uint16_t Expected;
    };
    const TCase Cases[] = {
        {2, 2},     {3, 3},    {4, 4},    {5, 5},       {6, 6},     {15, 15},       {18, 18},
        {19, 150},  {21, 152}, {31, 162}, {32, 5},      {33, 33},   {145, 5},       {183, 5},
        {112, 101}, {206, 3},  {87, 87},  {1392, 1392}, {0, 65535}, {65535, 65535}, {65536, 65535},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Error);
        EXPECT_EQ(static_cast<std::uint16_t>(platform::MapSystemError(Case.Error)), Case.Expected);
    }
}

TEST(Win32Arguments, SplitsTheCommandLineIntoUtf8Arguments) {
    struct TCase {
        std::wstring CommandLine;
        std::vector<std::string> Expected;
    };
    const TCase Cases[] = {
        {L"kolvanta.exe", {}},
        {L"kolvanta.exe data out -S:,", {"data", "out", "-S:,"}},
        {L"\"C:\\Program Files\\kolvanta.exe\" data *", {"data", "*"}},
        {L"kolvanta.exe Z\u00FCrich \u6771\u4EAC", {"Z\xC3\xBCrich", "\xE6\x9D\xB1\xE4\xBA\xAC"}},
        {L"kolvanta.exe \U0001F600", {"\xF0\x9F\x98\x80"}},
        {L"kolvanta.exe \xD800x", {"\xEF\xBF\xBDx"}}, // a lone surrogate
        {L"kolvanta.exe \"my data\" \"\" \"-S: \"", {"my data", "", "-S: "}},
        {L"kolvanta.exe dir\\data C:\\dir\\ \\\\server\\share\\x",
         {"dir\\data", "C:\\dir\\", "\\\\server\\share\\x"}},
        {L"kolvanta.exe \"C:\\dir\\\\\" x", {"C:\\dir\\", "x"}},
        {L"kolvanta.exe a\\\"b", {"a\"b"}},
    };
    int Number = 0;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Number++);
        EXPECT_EQ(platform::SplitCommandLine(Case.CommandLine), Case.Expected);
    }
}

TEST(Win32Arguments, NamesSwapSlashesForBackslashes) {
    EXPECT_EQ(platform::WideFileName("dir/sub\\Z\xC3\xBCrich.csv"), L"dir\\sub\\Z\u00FCrich.csv");
    EXPECT_EQ(platform::WideFileName("//server/share/x"), L"\\\\server\\share\\x");
}

TEST(Win32CodePages, ConvertsUtf8IntoTheCodePage) {
    struct TCase {
        std::string Text;
        unsigned CodePage;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"Z\xC3\xBCrich", 850, "\x5A\x81\x72\x69\x63\x68"},
        {"Z\xC3\xBCrich", 437, "\x5A\x81\x72\x69\x63\x68"},
        {"Z\xC3\xBCrich", 1252, "\x5A\xFC\x72\x69\x63\x68"},
        {"Z\xC3\xBCrich", 65001, "Z\xC3\xBCrich"},
        {"plain ASCII;1;2", 850, "plain ASCII;1;2"},
        {"\xE2\x82\xAC", 1252, "\x80"}, // the euro sign
        {"\xE6\x9D\xB1", 850, "?"},     // missing from the code page
        {"a\xFF"
         "b",
         850, "a?b"}, // malformed: U+FFFD, then missing
        {"a\xFF"
         "b",
         65001,
         "a\xEF\xBF\xBD"
         "b"},
        {"a\xC3", 65001, "a\xEF\xBF\xBD"}, // cut short at the end
        {"", 850, ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(ToHex(Case.Text) + " into " + std::to_string(Case.CodePage));
        std::string Out = "kept:";
        platform::ConvertToCodePage(Case.Text, Case.CodePage, Out);
        EXPECT_EQ(ToHex(Out), ToHex("kept:" + Case.Expected));
    }
}

TEST(Win32CodePages, LongTextIsNeverCutInsideACharacter) {
    // Characters of two, three and four bytes, standing across the end of
    // the first piece at every offset.
    const std::string Characters[] = {"\xC3\xBC", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (const std::string& Character : Characters) {
        for (std::size_t Before = platform::ConversionPiece - 4;
             Before <= platform::ConversionPiece; ++Before) {
            SCOPED_TRACE(ToHex(Character) + " after " + std::to_string(Before));
            const std::string Text = std::string(Before, 'a') + Character + "b";
            std::string Out;
            platform::ConvertToCodePage(Text, 65001, Out);
            EXPECT_TRUE(Out == Text);
        }
    }
    const std::string Text = std::string(platform::ConversionPiece - 1, 'a') + "\xC3\xBC" + "b";
    std::string Out;
    platform::ConvertToCodePage(Text, 850, Out);
    EXPECT_TRUE(Out == std::string(platform::ConversionPiece - 1, 'a') + "\x81" + "b");
}

TEST(Win32Process, AMissingStandardHandleIsNotWrittenTo) {
    // GetStdHandle gives no handle (null) to a process started without one,
    // or the invalid handle when it cannot tell; neither may end the run
    // with a failed write.
    for (const platform::THandle Missing : {platform::THandle{0}, platform::NoHandle}) {
        SCOPED_TRACE(Missing);
        EXPECT_EQ(platform::WriteBlock(Missing, "banner", 6), platform::TextResult::Ok);
    }
}

// The temporary file has a name while it is open, the system removes it
// when the handle goes, and no one else may open it meanwhile.
TEST_F(Win32Files, TemporaryFileGoesWhenItsHandleCloses) {
    const std::u8string Folder = Dir.u8string();
    platform::THandle Handle = platform::NoHandle;
    const platform::TextResult Created =
        platform::CreateTemporaryFile(std::string(Folder.begin(), Folder.end()), Handle);
    ASSERT_EQ(Created, platform::TextResult::Ok);
    const std::string Bytes = "a;b\r\n\x1A\xFF";
    EXPECT_EQ(platform::WriteBlock(Handle, Bytes.data(), Bytes.size()), platform::TextResult::Ok);
    std::string Back(Bytes.size(), '\0');
    std::size_t Got = 0;
    EXPECT_EQ(platform::ReadBlockAt(Handle, 0, Back.data(), Back.size(), Got),
              platform::TextResult::Ok);
    EXPECT_EQ(Back.substr(0, Got), Bytes);
    std::vector<fs::path> Entries(fs::directory_iterator(Dir), fs::directory_iterator{});
    ASSERT_EQ(Entries.size(), 1u);
    platform::THandle Other = platform::NoHandle;
    if (platform::OpenFileForReading(Entries[0].string(), Other) == platform::TextResult::Ok) {
        Hold(Other);
        ADD_FAILURE() << "another open of the temporary file succeeded";
    }
    EXPECT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
    EXPECT_TRUE(fs::is_empty(Dir));
}

TEST(Win32Process, CapturesTheCallChain) {
    void* Addresses[8] = {};
    const int Depth = platform::CaptureCallChain(Addresses, 8);
    EXPECT_GE(Depth, 2);
    EXPECT_LE(Depth, 8);
    for (int Index = 0; Index < Depth; ++Index) {
        EXPECT_NE(Addresses[Index], nullptr);
    }
    EXPECT_EQ(platform::CaptureCallChain(Addresses, 1), 1);
    EXPECT_EQ(platform::CaptureCallChain(Addresses, 0), 0);
}

// Unset and set to nothing are told apart, UTF-16 comes back as UTF-8, and
// a value longer than the first guess of its room is read whole.
TEST(Win32Environment, ReadsAVariableAsUtf8) {
    const wchar_t* const Name = L"KOLVANTA_TEST_VARIABLE";
    struct TCase {
        const wchar_t* Value;
        std::optional<std::string> Read;
    };
    const std::wstring Long(1000, L'x');
    const TCase Cases[] = {
        {nullptr, std::nullopt},
        {L"", std::string()},
        {L"C:\\Temp", std::string("C:\\Temp")},
        {L"caf\u00E9 \u20AC", std::string("caf\xC3\xA9 \xE2\x82\xAC")},
        {Long.c_str(), std::string(1000, 'x')},
    };
    for (const TCase& Case : Cases) {
        ASSERT_TRUE(SetEnvironmentVariableW(Name, Case.Value));
        EXPECT_EQ(platform::ReadEnvironmentVariable("KOLVANTA_TEST_VARIABLE"), Case.Read);
    }
    SetEnvironmentVariableW(Name, nullptr);
}
} // namespace
} // namespace kolvanta
