// The console's character set is taken once, when the process starts, so
// every case runs in a child process of its own with the locale set in its
// environment first. The locale for code page 850 is compiled into a scratch
// directory, since few systems ship it ready.
#include "TestSupport.h"
#include "platform/Platform.h"
#include "textfile/TextStream.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ToHex;

constexpr char LocaleName[] = "de_DE.IBM850";

bool ExistsWithOrWithoutGz(const fs::path& Path) {
    return fs::exists(Path) || fs::exists(fs::path(Path.string() + ".gz"));
}

// Ends the child: 0 when Got is what was expected, 1 with both in hex on
// standard error otherwise.
[[noreturn]] void EndChild(const std::string& Got, const std::string& Expected) {
    if (Got == Expected) {
        std::_Exit(0);
    }
    std::fprintf(stderr, "expected %s\ngot      %s\n", ToHex(Expected).c_str(), ToHex(Got).c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Starts the process under the given locale, as the program starts.
void StartUnderLocale(const std::string& LocalePath, const char* Locale) {
    if (!LocalePath.empty()) {
        setenv("LOCPATH", LocalePath.c_str(), 1);
    }
    setenv("LC_ALL", Locale, 1);
    platform::StartProcess();
}

// The child's part of a conversion case.
[[noreturn]] void ConvertInChild(const std::string& LocalePath, const std::string& Text,
                                 const std::string& Expected) {
    StartUnderLocale(LocalePath, LocaleName);
    if (!platform::ConsoleNeedsConversion()) {
        std::fprintf(stderr, "the console was not found to need conversion\n");
        std::_Exit(2);
    }
    // The result is appended behind what Out already holds.
    std::string Out = "<";
    platform::ConvertForConsole(Text, Out);
    EndChild(Out, "<" + Expected);
}

// The child's part of a standard output case: standard output goes into
// the file Capture, which is read back at the end.
[[noreturn]] void WriteInChild(const std::string& Capture, const std::string& LocalePath,
                               const char* Locale, const std::string& Expected) {
    const int File = open(Capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (File < 0 || dup2(File, STDOUT_FILENO) < 0) {
        std::_Exit(3);
    }
    StartUnderLocale(LocalePath, Locale);
    OpenConsoleStreams();
    TextStream& Out = StandardOutput();
    WriteText(Out, "Z\xC3\xBCrich");
    WriteChar(Out, ';');
    WriteChar(Out, '\xFC');
    WriteInteger(Out, -5);
    EndLine(Out);
    EndLine(Out);
    EndChild(ReadFileBytes(Capture), Expected);
}

class ConsoleConversion : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const fs::path Sources = "/usr/share/i18n";
        if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
            SkipReason = "localedef is not installed";
            return;
        }
        if (!fs::exists(Sources / "locales" / "de_DE") ||
            !ExistsWithOrWithoutGz(Sources / "charmaps" / "IBM850")) {
            SkipReason = "the de_DE locale source or the IBM850 charmap is missing from " +
                         Sources.string() + " (Debian package locales)";
            return;
        }
        std::string Template = (fs::temp_directory_path() / "kolvanta-locale-XXXXXX").string();
        if (mkdtemp(Template.data()) == nullptr) {
            SkipReason = "no scratch directory for the locale";
            return;
        }
        LocalePath = Template;
        // -c: a warning about characters the set lacks must not stop the output.
        const std::string Command = "localedef -c -i de_DE -f IBM850 '" + LocalePath + "/" +
                                    LocaleName + "' >/dev/null 2>&1";
        // Its status says nothing here: with -c a mere warning gives 1. The
        // compiled files decide. (A fortified build will not let a cast to
        // void drop the status.)
        [[maybe_unused]] const int Status = std::system(Command.c_str());
        if (!fs::exists(fs::path(LocalePath) / LocaleName / "LC_CTYPE")) {
            SkipReason = "localedef could not compile " + std::string(LocaleName);
        }
    }
    static void TearDownTestSuite() {
        if (!LocalePath.empty()) {
            fs::remove_all(LocalePath);
        }
    }
    void SetUp() override {
        if (!SkipReason.empty()) {
            GTEST_SKIP() << SkipReason;
        }
    }

    static inline std::string LocalePath;
    static inline std::string SkipReason;
};

TEST_F(ConsoleConversion, ConvertsUtf8IntoCodePage850) {
    struct TCase {
        const char* Name;
        std::string Text;
        std::string Expected;
    };
    std::string LongText;
    for (int Index = 0; Index < 700; ++Index) {
        LongText += "\xC3\xBC";
    }
    const std::string LongConverted(700, '\x81');
    const TCase Cases[] = {
        {"u with diaeresis", "Z\xC3\xBCrich", "Z\x81rich"},
        {"a long text", LongText, LongConverted},
        {"a long text, then a character the set lacks", LongText + "\xE4\xB8\xAD",
         LongConverted + "?"},
        {"ASCII unchanged", "Name;Age 12", "Name;Age 12"},
        {"letters of the set", "\xC3\xA4\xC3\xB6\xC3\x9F\xC3\x89", "\x84\x94\xE1\x90"},
        {"a malformed byte",
         "a\xFF"
         "b",
         "a?b"}, // U+FFFD is not in the set either
        {"a lone continuation byte", "a\x80", "a?"},
        {"a sequence cut short", "a\xC3", "a?"},
        {"a character the set lacks",
         "a\xE4\xB8\xAD"
         "b",
         "a?b"},
        {"the euro sign, missing from 850",
         "\xE2\x82\xAC"
         "5",
         "?5"},
        {"lacking and malformed among good ones", "\xC3\xBC\xE4\xB8\xAD\xC3\xBC\xFF\xC3\xBC",
         "\x81?\x81?\x81"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EXIT(ConvertInChild(LocalePath, Case.Text, Case.Expected),
                    testing::ExitedWithCode(0), "");
    }
}

// Standard output, redirected into a file, receives text converted and
// single characters and numbers as they are.
TEST_F(ConsoleConversion, ConvertsTextWrittenToStandardOutput) {
    struct TCase {
        const char* Name;
        std::string LocalePath;
        const char* Locale;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"code page 850", LocalePath, LocaleName, "Z\x81rich;\xFC-5\r\n\r\n"},
        {"UTF-8", "", "C.UTF-8", "Z\xC3\xBCrich;\xFC-5\r\n\r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Capture = LocalePath + "/stdout.txt";
        EXPECT_EXIT(WriteInChild(Capture, Case.LocalePath, Case.Locale, Case.Expected),
                    testing::ExitedWithCode(0), "");
    }
}
} // namespace
} // namespace kolvanta
