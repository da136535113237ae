/*
 * Runs tables of texts through the parsing of the program's environment settings and compares the
 * resulting values and the exact wording of the warnings. The texts are handed over as fields of
 * an argument instead of being set in the process's environment, so the cases do not disturb one
 * another. ParseEnvironment turns them into one settings object; the warning functions and
 * ChooseThreadCount then work from that object, which therefore has to carry a rejected text as
 * well as the value used in its place. An empty warning means that there is nothing to report. The
 * wording is compared byte for byte, so a changed message has to be changed here too.
 */
#include "run/Settings.h"

#include "convert/ThreadCount.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
TEST(ParseThreadSetting, TakesOnlyDigitsFromOneToTheCap) {
    // The rows below only view their text, so these two strings need names and must be declared
    // before the table. A std::to_string temporary written inside a row would be gone once the
    // table is initialized, leaving the view dangling.
    const std::string Cap = std::to_string(MaxThreadSetting);
    const std::string AboveCap = std::to_string(MaxThreadSetting + 1);
    struct TCase {
        std::string_view Text;
        // Zero stands for a rejected text. It cannot be mistaken for a count, because "0" and "00"
        // are rejected themselves.
        unsigned Count;
    };
    // Length alone must not decide: the long row of nines is rejected for its value, while an
    // equally long text of zeros ending in 4 still gives 4. A parser that limited the number of
    // digits, or let the value wrap around, would fail one of the two.
    const TCase Cases[] = {
        {"1", 1},
        {"8", 8},
        {"08", 8}, // a leading zero is still the same count
        {Cap, MaxThreadSetting},
        {AboveCap, 0},
        {"1024", 0},
        // Read as unsigned by strtoul, "-1" once meant the largest number.
        {"-1", 0},
        {"-3", 0},
        {"+4", 0},
        {"0", 0},
        {"00", 0},
        {"", 0},
        {"abc", 0},
        {"8x", 0},
        {" 8", 0},
        {"8 ", 0},
        {"8\n", 0},
        {"0x8", 0},
        {"4.0", 0},
        // Digits enough to overflow any integer type.
        {"99999999999999999999999", 0},
        {"00000000000000000000004", 4},
    };
    for (const TCase& Case : Cases) {
        // Names the row in a failure message; the rows share one expectation, whose line number
        // would not tell them apart.
        SCOPED_TRACE(std::string(Case.Text));
        EXPECT_EQ(ParseThreadSetting(Case.Text), Case.Count);
    }
}

TEST(ParseProgressSetting, KnowsZeroAndOneOnly) {
    struct TCase {
        std::string_view Text;
        // Three outcomes instead of a bool, so that a text that is neither "0" nor "1" stays
        // distinguishable from a deliberate "1".
        TProgressSetting Setting;
    };
    const TCase Cases[] = {
        {"0", TProgressSetting::Off},      {"1", TProgressSetting::On},
        {"", TProgressSetting::Invalid},   {"00", TProgressSetting::Invalid},
        {" 0", TProgressSetting::Invalid}, {"off", TProgressSetting::Invalid},
        {"no", TProgressSetting::Invalid}, {"2", TProgressSetting::Invalid},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Text));
        EXPECT_EQ(ParseProgressSetting(Case.Text), Case.Setting);
    }
}

// The warning each rejected KOLVANTA_THREADS names, after the count used.
std::string NotACount(std::string_view Shown, std::string_view Instead) {
    // The cap is written out as 32 here and in the rows "32" and "33" below, so a different
    // MaxThreadSetting means editing them by hand. Shown goes in unchanged: a caller passes it
    // already cut and escaped.
    return "Warning: KOLVANTA_THREADS=\"" + std::string(Shown) +
           "\" is not a whole number from 1 to 32; " + std::string(Instead);
}

TEST(ParseEnvironment, ThreadsGiveTheirCountOrAWarningNamingTheCountUsed) {
    // Fifty digits, ten more than a warning shows. The last two rows sit on either side of the
    // limit: all 50 bytes give the first 40 and "...", while exactly 40 bytes are shown whole,
    // without the dots.
    const std::string Long = "12345678901234567890123456789012345678901234567890";
    struct TCase {
        // No value means the variable is unset, which is silent; an empty string means it is set
        // to nothing, which for this variable is a mistake and warns.
        std::optional<std::string> Text;
        // Zero both for an unset variable and for a rejected one; only the warning tells the two
        // apart.
        unsigned Threads;
        // The count taken instead, which the warning names.
        unsigned Used;
        std::string Warning;
    };
    // Used matters only in rejected rows: "32" with 8 stays silent, while "abc" with 1 and with 8
    // checks the singular "1 thread is" against the plural "8 threads are".
    const TCase Cases[] = {
        {std::nullopt, 0, 1, ""},
        {"4", 4, 1, ""},
        {"32", 32, 8, ""},
        {"abc", 0, 1, NotACount("abc", "1 thread is used instead.")},
        {"abc", 0, 8, NotACount("abc", "8 threads are used instead.")},
        {"", 0, 1, NotACount("", "1 thread is used instead.")},
        {"0", 0, 2, NotACount("0", "2 threads are used instead.")},
        {"33", 0, 1, NotACount("33", "1 thread is used instead.")},
        // A long value is cut to its first 40 bytes.
        {Long, 0, 1, NotACount(Long.substr(0, 40) + "...", "1 thread is used instead.")},
        {Long.substr(0, 40), 0, 1, NotACount(Long.substr(0, 40), "1 thread is used instead.")},
    };
    for (const TCase& Case : Cases) {
        // Keeps an unset variable apart from an empty one in the failure message.
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        // Naming a single field leaves the others at their defaults, so the expectations below
        // depend on this one text.
        const TEnvironmentSettings Settings = ParseEnvironment({.Threads = Case.Text});
        EXPECT_EQ(Settings.Threads, Case.Threads);
        // The count is passed in because the settings hold 0 after a rejection and so cannot say
        // how many threads are used instead.
        EXPECT_EQ(ThreadWarning(Settings, Case.Used), Case.Warning);
        // The other variables keep their defaults and warn about nothing.
        EXPECT_TRUE(Settings.Progress);
        EXPECT_EQ(Settings.Step, TBlockStep::Chosen);
        EXPECT_EQ(ProgressWarning(Settings), "");
        EXPECT_EQ(CpuWarning(Settings), "");
    }
}

TEST(ParseEnvironment, ProgressIsOffOnlyForZero) {
    // Starts with the quote that closes the shown value, so a row adds only the opening part and
    // the value. For the empty text the two quotes meet, giving KOLVANTA_PROGRESS="" in the
    // warning.
    const std::string Invalid = "\" is neither 0 nor 1; the progress line is shown on a terminal.";
    struct TCase {
        std::optional<std::string> Text;
        // A rejected text leaves the progress line on, the same as unset; the warning alone marks
        // the difference.
        bool Progress;
        std::string Warning;
    };
    const TCase Cases[] = {
        {std::nullopt, true, ""},
        {"0", false, ""},
        {"1", true, ""},
        {"yes", true, "Warning: KOLVANTA_PROGRESS=\"yes" + Invalid},
        {"", true, "Warning: KOLVANTA_PROGRESS=\"" + Invalid},
        {"00", true, "Warning: KOLVANTA_PROGRESS=\"00" + Invalid},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Progress = Case.Text});
        EXPECT_EQ(Settings.Progress, Case.Progress);
        EXPECT_EQ(ProgressWarning(Settings), Case.Warning);
        EXPECT_EQ(ThreadWarning(Settings, 1), "");
        EXPECT_EQ(CpuWarning(Settings), "");
    }
}

// The words are matched exactly: upper case or a trailing space is enough for a rejection, which
// falls back to Chosen just as an unset variable does.
TEST(ParseEnvironment, CpuKnowsBaselineAndAvx2) {
    const std::string NotBaseline =
        "\" is neither baseline nor avx2; the fastest step this processor runs is used.";
    struct TCase {
        std::optional<std::string> Text;
        TBlockStep Step;
        std::string Warning;
    };
    // The row "avx2" expects Avx2 on whatever machine runs the test, so parsing must take the word
    // as given and not ask whether the processor has the instructions.
    const TCase Cases[] = {
        {std::nullopt, TBlockStep::Chosen, ""},
        {"baseline", TBlockStep::Baseline, ""},
        {"avx2", TBlockStep::Avx2, ""},
        {"BASELINE", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"BASELINE" + NotBaseline},
        {"AVX2", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"AVX2" + NotBaseline},
        {"avx512", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"avx512" + NotBaseline},
        {"avx2 ", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"avx2 " + NotBaseline},
        {"old", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"old" + NotBaseline},
        {"", TBlockStep::Chosen, "Warning: KOLVANTA_CPU=\"" + NotBaseline},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Cpu = Case.Text});
        EXPECT_EQ(Settings.Step, Case.Step);
        EXPECT_EQ(CpuWarning(Settings), Case.Warning);
        EXPECT_EQ(ThreadWarning(Settings, 1), "");
        EXPECT_EQ(ProgressWarning(Settings), "");
    }
}

TEST(ParseEnvironment, QuotesKnowCsvAndNone) {
    const std::string Neither = "\" is neither csv nor none; every separator cuts, as without it.";
    struct TCase {
        std::optional<std::string> Text;
        bool QuotedValues;
        std::string Warning;
    };
    // "none" spells out the default and is silent, whereas the empty text has the same effect but
    // warns.
    const TCase Cases[] = {
        {std::nullopt, false, ""},
        {"none", false, ""},
        {"csv", true, ""},
        {"CSV", false, "Warning: KOLVANTA_QUOTES=\"CSV" + Neither},
        {"csv ", false, "Warning: KOLVANTA_QUOTES=\"csv " + Neither},
        {"rfc4180", false, "Warning: KOLVANTA_QUOTES=\"rfc4180" + Neither},
        {"", false, "Warning: KOLVANTA_QUOTES=\"" + Neither},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Quotes = Case.Text});
        EXPECT_EQ(Settings.QuotedValues, Case.QuotedValues);
        EXPECT_EQ(QuotesWarning(Settings), Case.Warning);
        EXPECT_EQ(ThreadWarning(Settings, 1), "");
        EXPECT_EQ(CpuWarning(Settings), "");
    }
    // No other variable keeps quoted values whole.
    EXPECT_FALSE(ParseEnvironment({.Threads = "4", .Progress = "0", .Cpu = "csv"}).QuotedValues);
    // The word "csv" is wrong for KOLVANTA_CPU, yet that mistake must not surface as a warning
    // about quotes.
    EXPECT_EQ(QuotesWarning(ParseEnvironment({.Cpu = "csv"})), "");
}

TEST(ParseEnvironment, WidthKnowsDisplayAndBytes) {
    const std::string Neither =
        "\" is neither display nor bytes; widths count bytes, as without it.";
    struct TCase {
        std::optional<std::string> Text;
        TWidthRule Widths;
        std::string Warning;
    };
    // The last row shows that control characters are escaped for this variable too: the tab in the
    // value appears in the warning as a backslash and a t.
    const TCase Cases[] = {
        {std::nullopt, TWidthRule::Bytes, ""},
        {"bytes", TWidthRule::Bytes, ""},
        {"display", TWidthRule::Display, ""},
        {"DISPLAY", TWidthRule::Bytes, "Warning: KOLVANTA_WIDTH=\"DISPLAY" + Neither},
        {"display ", TWidthRule::Bytes, "Warning: KOLVANTA_WIDTH=\"display " + Neither},
        {"screen", TWidthRule::Bytes, "Warning: KOLVANTA_WIDTH=\"screen" + Neither},
        {"", TWidthRule::Bytes, "Warning: KOLVANTA_WIDTH=\"" + Neither},
        {"a\tb", TWidthRule::Bytes, "Warning: KOLVANTA_WIDTH=\"a\\tb" + Neither},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Width = Case.Text});
        EXPECT_EQ(Settings.Widths, Case.Widths);
        EXPECT_EQ(WidthWarning(Settings), Case.Warning);
        EXPECT_EQ(ThreadWarning(Settings, 1), "");
        EXPECT_EQ(ProgressWarning(Settings), "");
        EXPECT_EQ(CpuWarning(Settings), "");
        EXPECT_EQ(Settings.Step, TBlockStep::Chosen);
    }
    // No other variable says anything about the widths.
    EXPECT_EQ(ParseEnvironment({.Threads = "4", .Progress = "0", .Cpu = "baseline"}).Widths,
              TWidthRule::Bytes);
    EXPECT_EQ(WidthWarning(ParseEnvironment({.Cpu = "display"})), "");
}

TEST(ParseEnvironment, NumbersKnowAnyEveryAndDecimal) {
    const std::string NoneOf = "\" is none of any, every and decimal; one integer makes a column "
                               "numeric, as without it.";
    struct TCase {
        std::optional<std::string> Text;
        TNumberRule Numbers;
        std::string Warning;
    };
    // "all" is rejected although it is close in meaning to "every"; no synonyms or other spellings
    // are accepted.
    const TCase Cases[] = {
        {std::nullopt, TNumberRule::Any, ""},
        {"any", TNumberRule::Any, ""},
        {"every", TNumberRule::Every, ""},
        {"decimal", TNumberRule::Decimal, ""},
        {"EVERY", TNumberRule::Any, "Warning: KOLVANTA_NUMBERS=\"EVERY" + NoneOf},
        {"every ", TNumberRule::Any, "Warning: KOLVANTA_NUMBERS=\"every " + NoneOf},
        {"all", TNumberRule::Any, "Warning: KOLVANTA_NUMBERS=\"all" + NoneOf},
        {"", TNumberRule::Any, "Warning: KOLVANTA_NUMBERS=\"" + NoneOf},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Numbers = Case.Text});
        EXPECT_EQ(Settings.Numbers, Case.Numbers);
        EXPECT_EQ(NumbersWarning(Settings), Case.Warning);
        EXPECT_EQ(CommentsWarning(Settings), "");
        EXPECT_EQ(Settings.Comment, NoComment);
    }
    // A valid word under the wrong variable has no effect on the number rule.
    EXPECT_EQ(ParseEnvironment({.Width = "every"}).Numbers, TNumberRule::Any);
}

TEST(ParseEnvironment, CommentsTakeOneByteThatMayBeginALine) {
    const std::string NotOne =
        "\" is not one byte that may begin a line; no line is a comment, as without it.";
    struct TCase {
        std::optional<std::string> Text;
        // Holds the byte as an unsigned value, so 0xA7 must come out as 167. Where char is signed,
        // converting the char directly would give a huge number instead, so the parser has to go
        // through unsigned char.
        unsigned Comment;
        std::string Warning;
    };
    // Bytes are counted, not characters: "\xC2\xA7" is a single character in UTF-8 but two bytes,
    // so it is rejected, and being well formed it appears unescaped in the warning. The line ends
    // and 0x1A are single bytes and still rejected, which shows that length is not the only
    // condition.
    const TCase Cases[] = {
        {std::nullopt, NoComment, ""},
        {"", NoComment, ""}, // set to nothing: none, as unset
        {"#", '#', ""},
        {";", ';', ""},
        {" ", ' ', ""},
        {"\"", '"', ""},
        {"\xA7", 0xA7, ""}, // one byte of an 8-bit character set
        {"##", NoComment, "Warning: KOLVANTA_COMMENTS=\"##" + NotOne},
        {"\xC2\xA7", NoComment, "Warning: KOLVANTA_COMMENTS=\"\xC2\xA7" + NotOne},
        {"\n", NoComment, "Warning: KOLVANTA_COMMENTS=\"\\n" + NotOne},
        {"\r", NoComment, "Warning: KOLVANTA_COMMENTS=\"\\r" + NotOne},
        {"\x1A", NoComment, "Warning: KOLVANTA_COMMENTS=\"\\x1A" + NotOne},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings = ParseEnvironment({.Comments = Case.Text});
        EXPECT_EQ(Settings.Comment, Case.Comment);
        EXPECT_EQ(CommentsWarning(Settings), Case.Warning);
        EXPECT_EQ(NumbersWarning(Settings), "");
    }
}

// A rejected value is shown on one line, and nothing in it reaches the
// terminal as a control: C0 and C1 controls, DEL, the backslash and bytes
// of no well-formed character are escaped; other characters stay.
TEST(ThreadWarning, ShowsTheValueOnOneLineWithControlsEscaped) {
    // Takes the cap from the constant, so this text follows a change of it. The "1 thread is"
    // belongs to the count 1 passed to ThreadWarning below.
    const std::string Problem = "\" is not a whole number from 1 to " +
                                std::to_string(MaxThreadSetting) + "; 1 thread is used instead.";
    struct TCase {
        // Owns its bytes with their length, which the row holding a NUL needs: built from the bare
        // literal, without the 3, the string would end after the "a".
        std::string Text;
        std::string Shown;
    };
    // The literal "\xC2\x9B" is split from "31m" because a hex escape takes in every hex digit
    // that follows, so 3 and 1 would become part of it. In the last row the value has 41 bytes: 39
    // sevens, a line end and a 9. The cut at 40 keeps the line end, whose escape then takes two
    // characters, so 41 characters come before the dots.
    const TCase Cases[] = {
        {"abc", "abc"},
        {"\x1B[31mRED", "\\x1B[31mRED"},
        {"4\n", "4\\n"},
        {"4\r\n", "4\\r\\n"},
        {"a\tb", "a\\tb"},
        {"\x7F\x01", "\\x7F\\x01"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"C:\\dir", "C:\\\\dir"},
        // UTF-8 characters stay; a C1 control in UTF-8 (CSI) does not.
        {"Z\xC3\xBCrich \xE6\x9D\xB1 \xF0\x9F\x98\x80",
         "Z\xC3\xBCrich \xE6\x9D\xB1 \xF0\x9F\x98\x80"},
        {"\xC2\x9B"
         "31m",
         "\\xC2\\x9B31m"},
        {"\xC2\xA0", "\xC2\xA0"},
        // Bytes of no well-formed character: a lone continuation byte, a
        // cut sequence, an overlong form, a surrogate, beyond U+10FFFF.
        {"\x9B", "\\x9B"},
        {"\xE6\x9D", "\\xE6\\x9D"},
        {"\xC0\xAF", "\\xC0\\xAF"},
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        // The cut comes before the escapes: 40 bytes of the value, then "...".
        {std::string(39, '7') + "\n9", std::string(39, '7') + "\\n..."},
    };
    for (const TCase& Case : Cases) {
        // Traces the escaped form, which keeps raw control bytes out of the trace.
        SCOPED_TRACE(Case.Shown);
        // A row works here only if its text is rejected as a thread count; an accepted one would
        // give an empty warning and show nothing of the escaping.
        const std::string Warning = ThreadWarning(ParseEnvironment({.Threads = Case.Text}), 1);
        EXPECT_EQ(Warning, "Warning: KOLVANTA_THREADS=\"" + Case.Shown + Problem);
    }
}

TEST(ParseEnvironment, TemporaryFolderIsEmptyForTheSystemsOwn) {
    struct TCase {
        std::optional<std::string> Text;
        std::string Folder;
    };
    const TCase Cases[] = {
        {std::nullopt, ""},
        {"", ""},
        {"/var/tmp", "/var/tmp"},
        {"C:\\Temp dir\\", "C:\\Temp dir\\"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        // The usable flag is left at its default here and "/var/tmp" still comes through, so the
        // default has to count a folder as usable. The text is kept as written, with its trailing
        // backslash.
        EXPECT_EQ(ParseEnvironment({.TemporaryFolder = Case.Text}).TemporaryFolder, Case.Folder);
    }
}

// A TMPDIR that names no usable folder is warned about and left for the
// system's own folder; one that is unset or empty is no mistake.
TEST(ParseEnvironment, TemporaryFolderThatIsNoFolderIsWarnedAbout) {
    struct TCase {
        std::optional<std::string> Text;
        // The verdict on the folder is an input, not something parsing finds out on disk, so the
        // rows hold even on a system that has no /var/tmp.
        bool Usable;
        std::string Folder;
        std::string Warning;
    };
    const std::string Instead =
        "\" is no folder that can be written; the system's temporary folder is used instead.";
    // The flag is false in the last two rows as well, but without a folder name there is nothing
    // to warn about; the text has to be checked before the flag leads to a warning.
    const TCase Cases[] = {
        {"/no/such/folder", false, "", "Warning: TMPDIR=\"/no/such/folder" + Instead},
        {"/var/tmp", true, "/var/tmp", ""},
        {"", false, "", ""},
        {std::nullopt, false, "", ""},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Text.value_or("(unset)"));
        const TEnvironmentSettings Settings =
            ParseEnvironment({.TemporaryFolder = Case.Text, .TemporaryFolderUsable = Case.Usable});
        // The folder is empty after a rejection while the warning still quotes the rejected path,
        // so the settings must keep that path separately.
        EXPECT_EQ(Settings.TemporaryFolder, Case.Folder);
        EXPECT_EQ(TemporaryFolderWarning(Settings), Case.Warning);
    }
}

// A count that is set wins over the input's size, however small; without
// one the size decides. None of these warns.
TEST(ChooseThreadCount, TakesTheSetCountElseTheDefaultForTheSize) {
    struct TCase {
        std::optional<std::string> Text;
        std::uint64_t Size;
        unsigned Threads;
    };
    // The 1 is made 64 bits wide before the shift, since shifting a 32-bit int by 40 is undefined.
    // The last two rows stand at the boundary: one below SmallInput gives one thread, and from
    // SmallInput on the expected count is whatever DefaultThreadCount returns, not a fixed number.
    const TCase Cases[] = {
        {"3", 0, 3},
        {"3", std::uint64_t{1} << 40, 3},
        {"1", std::uint64_t{1} << 40, 1},
        {std::nullopt, 0, 1},
        {std::nullopt, SmallInput - 1, 1},
        {std::nullopt, SmallInput, DefaultThreadCount(SmallInput)},
    };
    for (const TCase& Case : Cases) {
        // The size belongs in the trace because several rows share the same text and differ only
        // in size.
        SCOPED_TRACE(testing::Message() << Case.Text.value_or("(unset)") << ", " << Case.Size);
        EXPECT_EQ(ChooseThreadCount(ParseEnvironment({.Threads = Case.Text}), Case.Size),
                  Case.Threads);
    }
}
} // namespace
} // namespace kolvanta
