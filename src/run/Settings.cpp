/*
 * Turns the text of environment variables into settings, and into warnings about the values it
 * rejects. The raw text is gathered first and parsed on its own; a rejected value leaves its
 * setting at the default and is kept beside it. From that kept value a warning line is built,
 * empty when nothing was rejected. The choosing functions write the line to standard error and
 * hand the setting on, so parsing prints nothing, and calling a choosing function twice would
 * repeat its warning.
 */
#include "run/Settings.h"

#include "bytes/ByteScan.h"
#include "bytes/Utf8Character.h"
#include "convert/ThreadCount.h"
#include "platform/Platform.h"
#include "textfile/TextStream.h"

namespace kolvanta {
namespace {
constexpr std::string_view ThreadsVariable = "KOLVANTA_THREADS";
constexpr std::string_view ProgressVariable = "KOLVANTA_PROGRESS";
constexpr std::string_view CpuVariable = "KOLVANTA_CPU";
constexpr std::string_view QuotesVariable = "KOLVANTA_QUOTES";
constexpr std::string_view WidthVariable = "KOLVANTA_WIDTH";
constexpr std::string_view NumbersVariable = "KOLVANTA_NUMBERS";
constexpr std::string_view CommentsVariable = "KOLVANTA_COMMENTS";
// The customary Unix variable, shared with other programs, hence without this program's prefix.
constexpr std::string_view TemporaryFolderVariable = "TMPDIR";

// A value is shown in the warning as it came, its control bytes escaped, but
// not without end: a long one is cut here, so that one mistyped variable
// cannot fill the screen.
constexpr std::size_t ShownValueLength = 40;

// The length of the well-formed UTF-8 character that Text starts with, a
// byte from 0x80 on, or 0 where there is none or it is a C1 control (U+0080
// to U+009F), which some terminals obey as they do the escape byte.
std::size_t ShownCharacterLength(std::string_view Text) {
    const TCharacter Character =
        DecodeCharacter(reinterpret_cast<const unsigned char*>(Text.data()), Text.size());
    // The bound of 0xA0 is the first code point after the C1 controls: U+0085 gives 0 and its two
    // bytes are escaped, while U+00E9 gives its length of 2 and is shown as it is.
    return Character.CodePoint >= 0xA0 ? Character.Length : 0;
}

// Value as a warning shows it, on one line and harmless to a terminal:
// control bytes, the backslash and bytes that are no printable character
// written as escapes (\n, \r, \t, \\, \xHH), everything else as it came.
void AppendShownValue(std::string& Line, std::string_view Value) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::size_t Index = 0;
    while (Index < Value.size()) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could be negative, fail
        // the comparisons below and give a wrong index into Digits.
        const auto Byte = static_cast<unsigned char>(Value[Index]);
        // The backslash is left out here so that one in the value comes out doubled and cannot be
        // taken for the start of an escape. 0x7F is the DEL control and is escaped as well.
        if (Byte >= 0x20 && Byte < 0x7F && Byte != '\\') {
            Line += static_cast<char>(Byte);
            ++Index;
            continue;
        }
        if (Byte >= 0x80) {
            const std::size_t Length = ShownCharacterLength(Value.substr(Index));
            if (Length != 0) {
                // The whole character is copied and stepped over at once, so its later bytes are
                // never judged on their own.
                Line += Value.substr(Index, Length);
                Index += Length;
                continue;
            }
        }
        // What arrives here is a control byte, a backslash or a high byte that starts no character
        // to be shown. Just this one byte is used up, so after a damaged sequence the next byte
        // gets a fresh try.
        Line += '\\';
        switch (Byte) {
        case '\n':
            Line += 'n';
            break;
        case '\r':
            Line += 'r';
            break;
        case '\t':
            Line += 't';
            break;
        case '\\':
            Line += '\\';
            break;
        default:
            // The high half of the byte comes first: 0x1B, the escape byte, gives digits 1 and 11
            // and is shown as \x1B.
            Line += 'x';
            Line += Digits[Byte >> 4];
            Line += Digits[Byte & 0xF];
        }
        ++Index;
    }
}

// Builds the line in the form: Warning: NAME="value" problem; instead. Problem and Instead are
// sentence parts, and Instead brings the closing full stop.
std::string SettingWarning(std::string_view Variable, std::string_view Value,
                           std::string_view Problem, std::string_view Instead) {
    std::string Line = "Warning: ";
    Line += Variable;
    Line += "=\"";
    // The cut counts bytes of the raw value, before escaping, so 40 control bytes can still take
    // 160 characters on the screen. The dots added below stand inside the quotes and appear only
    // from 41 bytes on.
    AppendShownValue(Line, Value.substr(0, ShownValueLength));
    Line += Value.size() > ShownValueLength ? "...\" " : "\" ";
    Line += Problem;
    Line += "; ";
    Line += Instead;
    return Line;
}

// An empty line means that no value was rejected, which lets the choosing functions call this
// without a test of their own.
void WriteWarning(std::string_view Line) {
    if (Line.empty()) {
        return;
    }
    TextStream& Error = StandardError();
    WriteText(Error, Line);
    EndLine(Error);
}
} // namespace

// Returns 0 for everything that is no usable count: empty text, a sign, a blank, zero itself or a
// number above MaxThreadSetting. Leading zeros do no harm: "007" gives 7.
unsigned ParseThreadSetting(std::string_view Text) {
    if (Text.empty()) {
        return 0;
    }
    unsigned Count = 0;
    for (const char Digit : Text) {
        if (Digit < '0' || Digit > '9') {
            return 0;
        }
        // Count is at most MaxThreadSetting before this step, as a larger one has already
        // returned. "12" goes from 1 to 1 * 10 + 2 = 12.
        Count = Count * 10 + static_cast<unsigned>(Digit - '0');
        // Stopping here keeps a long row of digits from overflowing.
        if (Count > MaxThreadSetting) {
            return 0;
        }
    }
    return Count;
}

TProgressSetting ParseProgressSetting(std::string_view Text) {
    if (Text == "0") {
        return TProgressSetting::Off;
    }
    if (Text == "1") {
        return TProgressSetting::On;
    }
    return TProgressSetting::Invalid;
}

// Works on the given text alone and reads no environment itself. Values are compared exactly, so
// "AVX2" in capitals is rejected. The words that name a default, such as "none" or "bytes", are
// accepted without setting anything.
TEnvironmentSettings ParseEnvironment(const TEnvironmentText& Text) {
    TEnvironmentSettings Settings;
    if (Text.Threads) {
        Settings.Threads = ParseThreadSetting(*Text.Threads);
        // 0 means that the program chooses the count, so a "0" from the user is rejected like any
        // other bad value. So is a variable set to nothing, unlike the one for comments below.
        if (Settings.Threads == 0) {
            Settings.RejectedThreads = Text.Threads;
        }
    }
    if (Text.Progress) {
        switch (ParseProgressSetting(*Text.Progress)) {
        case TProgressSetting::Off:
            Settings.Progress = false;
            break;
        // The default already shows the progress line, so there is nothing to set.
        case TProgressSetting::On:
            break;
        case TProgressSetting::Invalid:
            Settings.RejectedProgress = Text.Progress;
            break;
        }
    }
    if (Text.Cpu) {
        if (*Text.Cpu == "baseline") {
            Settings.Step = TBlockStep::Baseline;
        } else if (*Text.Cpu == "avx2") {
            Settings.Step = TBlockStep::Avx2;
        } else {
            Settings.RejectedCpu = Text.Cpu;
        }
    }
    if (Text.Quotes) {
        if (*Text.Quotes == "csv") {
            Settings.QuotedValues = true;
        } else if (*Text.Quotes != "none") {
            Settings.RejectedQuotes = Text.Quotes;
        }
    }
    if (Text.Width) {
        if (*Text.Width == "display") {
            Settings.Widths = TWidthRule::Display;
        } else if (*Text.Width != "bytes") {
            Settings.RejectedWidth = Text.Width;
        }
    }
    if (Text.Numbers) {
        if (*Text.Numbers == "every") {
            Settings.Numbers = TNumberRule::Every;
        } else if (*Text.Numbers == "decimal") {
            Settings.Numbers = TNumberRule::Decimal;
        } else if (*Text.Numbers != "any") {
            Settings.RejectedNumbers = Text.Numbers;
        }
    }
    // Set to nothing, the variable asks for no comment lines, as unset.
    if (Text.Comments && !Text.Comments->empty()) {
        const char Byte = Text.Comments->front();
        // A character of several bytes in UTF-8 is rejected by its size. A line end or Ctrl-Z
        // cannot begin a line, since the first ends a line and the second ends the input.
        if (Text.Comments->size() == 1 && !IsLineEnd(Byte) && Byte != CtrlZ) {
            // The cast keeps a high byte positive: 0xA7 is stored as 167, where a signed char
            // would be widened to a huge unsigned number.
            Settings.Comment = static_cast<unsigned char>(Byte);
        } else {
            Settings.RejectedComments = Text.Comments;
        }
    }
    // Unset and set to nothing become the same here: an empty folder name, without a warning.
    Settings.TemporaryFolder = Text.TemporaryFolder.value_or(std::string());
    if (!Settings.TemporaryFolder.empty() && !Text.TemporaryFolderUsable) {
        // The name must be copied for the warning before the next line clears it.
        Settings.RejectedTemporaryFolder = Settings.TemporaryFolder;
        Settings.TemporaryFolder.clear();
    }
    return Settings;
}

TEnvironmentSettings ReadEnvironmentSettings() {
    TEnvironmentText Text;
    Text.Threads = platform::ReadEnvironmentVariable(ThreadsVariable);
    Text.Progress = platform::ReadEnvironmentVariable(ProgressVariable);
    Text.Cpu = platform::ReadEnvironmentVariable(CpuVariable);
    Text.Quotes = platform::ReadEnvironmentVariable(QuotesVariable);
    Text.Width = platform::ReadEnvironmentVariable(WidthVariable);
    Text.Numbers = platform::ReadEnvironmentVariable(NumbersVariable);
    Text.Comments = platform::ReadEnvironmentVariable(CommentsVariable);
    Text.TemporaryFolder = platform::ReadEnvironmentVariable(TemporaryFolderVariable);
    // The order of the tests matters: the value is looked into only once it is known to be there,
    // and the folder is tested only when it has a name. With no name there is nothing to reject,
    // so the flag is true.
    Text.TemporaryFolderUsable = !Text.TemporaryFolder || Text.TemporaryFolder->empty() ||
                                 platform::IsUsableFolder(*Text.TemporaryFolder);
    return ParseEnvironment(Text);
}

// Used is handed in because the count that replaces a rejected one depends on the input's size,
// which the settings do not hold.
std::string ThreadWarning(const TEnvironmentSettings& Settings, unsigned Used) {
    if (!Settings.RejectedThreads) {
        return std::string();
    }
    const std::string Problem =
        "is not a whole number from 1 to " + std::to_string(MaxThreadSetting);
    const std::string Instead =
        std::to_string(Used) + (Used == 1 ? " thread is" : " threads are") + " used instead.";
    return SettingWarning(ThreadsVariable, *Settings.RejectedThreads, Problem, Instead);
}

std::string ProgressWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedProgress) {
        return std::string();
    }
    return SettingWarning(ProgressVariable, *Settings.RejectedProgress, "is neither 0 nor 1",
                          "the progress line is shown on a terminal.");
}

std::string CpuWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedCpu) {
        return std::string();
    }
    return SettingWarning(CpuVariable, *Settings.RejectedCpu, "is neither baseline nor avx2",
                          "the fastest step this processor runs is used.");
}

std::string QuotesWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedQuotes) {
        return std::string();
    }
    return SettingWarning(QuotesVariable, *Settings.RejectedQuotes, "is neither csv nor none",
                          "every separator cuts, as without it.");
}

std::string TemporaryFolderWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedTemporaryFolder) {
        return std::string();
    }
    return SettingWarning(TemporaryFolderVariable, *Settings.RejectedTemporaryFolder,
                          "is no folder that can be written",
                          "the system's temporary folder is used instead.");
}

std::string WidthWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedWidth) {
        return std::string();
    }
    return SettingWarning(WidthVariable, *Settings.RejectedWidth, "is neither display nor bytes",
                          "widths count bytes, as without it.");
}

std::string NumbersWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedNumbers) {
        return std::string();
    }
    return SettingWarning(NumbersVariable, *Settings.RejectedNumbers,
                          "is none of any, every and decimal",
                          "one integer makes a column numeric, as without it.");
}

std::string CommentsWarning(const TEnvironmentSettings& Settings) {
    if (!Settings.RejectedComments) {
        return std::string();
    }
    return SettingWarning(CommentsVariable, *Settings.RejectedComments,
                          "is not one byte that may begin a line",
                          "no line is a comment, as without it.");
}

// A count given by the user wins whatever the input's size. A rejected one was stored as 0, so it
// falls through to the default, and the early return never skips a warning. The warning names the
// very count that is returned.
unsigned ChooseThreadCount(const TEnvironmentSettings& Settings, std::uint64_t InputSize) {
    if (Settings.Threads != 0) {
        return Settings.Threads;
    }
    const unsigned Default = DefaultThreadCount(InputSize);
    WriteWarning(ThreadWarning(Settings, Default));
    return Default;
}

bool AllowProgress(const TEnvironmentSettings& Settings) {
    WriteWarning(ProgressWarning(Settings));
    return Settings.Progress;
}

// The value returned after a rejection is the default step, as the parser changes Step only for a
// word it knows.
TBlockStep ChooseBlockStep(const TEnvironmentSettings& Settings) {
    WriteWarning(CpuWarning(Settings));
    return Settings.Step;
}

bool ChooseQuotedValues(const TEnvironmentSettings& Settings) {
    WriteWarning(QuotesWarning(Settings));
    return Settings.QuotedValues;
}

TWidthRule ChooseWidthRule(const TEnvironmentSettings& Settings) {
    WriteWarning(WidthWarning(Settings));
    return Settings.Widths;
}

TNumberRule ChooseNumberRule(const TEnvironmentSettings& Settings) {
    WriteWarning(NumbersWarning(Settings));
    return Settings.Numbers;
}

// The byte comes back as an unsigned number, not a char; after a rejection it is the default, with
// which no line is a comment.
unsigned ChooseCommentByte(const TEnvironmentSettings& Settings) {
    WriteWarning(CommentsWarning(Settings));
    return Settings.Comment;
}

// An empty result stands for the system's temporary folder, whether the variable was unset, empty
// or rejected; only the last case writes a warning.
std::string ChooseTemporaryFolder(const TEnvironmentSettings& Settings) {
    WriteWarning(TemporaryFolderWarning(Settings));
    return Settings.TemporaryFolder;
}
} // namespace kolvanta
