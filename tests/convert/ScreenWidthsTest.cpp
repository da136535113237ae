// Tables whose columns line up on a terminal (display widths): each case run
// through the whole engine at one thread with the program's own sizes and on
// two to four threads with chunks, windows and output buffers so small that
// nearly every value is read in pieces that cut its characters.
#include "ScratchInput.h"
#include "TestSupport.h"
#include "convert/TableConversion.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
using testing_support::DescribeBytes;
using testing_support::EngineCuts;
using testing_support::Nbsp;
using testing_support::TConverted;
using testing_support::TCut;
using testing_support::TScratchInput;

// One output line of cells already padded, each followed by the gap.
std::string Row(std::initializer_list<std::string_view> Cells) {
    std::string Line;
    for (const std::string_view Cell : Cells) {
        Line.append(Cell).append("  ");
    }
    return Line + "\r\n";
}

std::string Blanks(std::size_t Count) {
    return std::string(Count, ' ');
}

// Value with Count blanks after it.
std::string Trailed(std::string_view Value, std::size_t Count) {
    return std::string(Value).append(Count, ' ');
}

std::string Repeat(std::string_view Text, std::size_t Count) {
    std::string Result;
    for (std::size_t Index = 0; Index < Count; ++Index) {
        Result += Text;
    }
    return Result;
}

// Two columns each on a terminal.
const std::string Tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";
const std::string Osaka = "\xE5\xA4\xA7\xE9\x98\xAA";
const std::string East = "\xE6\x9D\xB1";
const std::string Kan = "\xE6\xBC\xA2";
const std::string Grin = "\xF0\x9F\x98\x80";
// One column each.
const std::string EAcute = "\xC3\xA9";
const std::string Zurich = "Z\xC3\xBCrich";
const std::string ZurichCombined = "Zu\xCC\x88rich";

TConverted ConvertOnScreen(const TByteSource& Source, char Separator, bool SkipFirstLine,
                           const TCut& Cut, TWidthRule Widths = TWidthRule::Display) {
    TConversionSettings Settings;
    Settings.Widths = Widths;
    Settings.Separator = Separator;
    Settings.SkipFirstLine = SkipFirstLine;
    Settings.Threads = Cut.Threads;
    Settings.ChunkSize = Cut.Chunk;
    Settings.WindowSize = Cut.Window;
    Settings.OutputBufferSize = Cut.Buffer;
    TConverted Converted;
    Converted.Outcome = ConvertSource(Source, TMemorySink{Converted.Output}, Settings, nullptr);
    return Converted;
}

struct TRule {
    const char* Name;
    std::string Input;
    char Separator;
    bool SkipFirstLine;
    std::uint64_t Records;
    std::string Expected;
};

std::string Shown(const std::string& Bytes) {
    return Bytes.size() <= 400 ? DescribeBytes(Bytes)
                               : std::to_string(Bytes.size()) + " bytes, not shown";
}

void ExpectOnScreen(std::initializer_list<TRule> Rules, std::span<const TCut> Cuts = EngineCuts) {
    for (const TRule& Rule : Rules) {
        SCOPED_TRACE(Rule.Name);
        const TScratchInput Input(Rule.Input);
        ASSERT_TRUE(Input.Ready());
        for (const TCut& Cut : Cuts) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << Cut.Chunk << ", window " << Cut.Window << ", buffer "
                         << Cut.Buffer << ", threads " << Cut.Threads);
            const TConverted Converted =
                ConvertOnScreen(Input.Source(), Rule.Separator, Rule.SkipFirstLine, Cut);
            EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
            EXPECT_FALSE(Converted.Outcome.OutOfMemory);
            EXPECT_EQ(Converted.Outcome.Records, Rule.Records);
            EXPECT_TRUE(Converted.Output == Rule.Expected)
                << "output   " << Shown(Converted.Output) << "\nexpected " << Shown(Rule.Expected);
        }
    }
}

TEST(ScreenWidths, PadsEveryCellToItsWidthOnATerminal) {
    ExpectOnScreen({
        {"combining marks and precomposed letters",
         Zurich + ";1\n" + ZurichCombined + ";22\nS\xC3\xA3o Paulo;333\n", ';', false, 3,
         Row({Zurich + "   ", "  1"}) + Row({ZurichCombined + "   ", " 22"}) +
             Row({"S\xC3\xA3o Paulo", "333"})},
        {"wide characters beside ASCII", Tokyo + ";Tokyo\nOsaka;" + Osaka + "\n", ';', false, 2,
         Row({Tokyo + " ", "Tokyo"}) + Row({"Osaka", Osaka + " "})},
        {"a numeric column puts wide text on the right",
         "\xE6\x95\xB0\xE9\x87\x8F;x\n12;y\n-7;" + Tokyo, ';', false, 3,
         Row({"\xE6\x95\xB0\xE9\x87\x8F", "x   "}) + Row({"  12", "y   "}) + Row({"  -7", Tokyo})},
        {"empty columns and ragged records", East + ";;1\nab\n;;;" + EAcute + "\n", ';', false, 3,
         Row({East, "", "1", " "}) + Row({"ab", "", " ", " "}) + Row({"  ", "", " ", EAcute})},
        {"zero-width characters and a wide emoji", Grin + ";a\xE2\x80\x8B" + "b\nxyz;c\n", ';',
         false, 2,
         Row({Grin + " ", "a\xE2\x80\x8B"
                          "b"}) +
             Row({"xyz", "c "})},
        {"bytes outside any character count one each", "\xC3;\xE6\xBC\nab;c", ';', false, 2,
         Row({"\xC3 ", "\xE6\xBC"}) + Row({"ab", "c "})},
        {"a quoted value loses its quotes first", "\"" + East + "\"\"" + Kan + "\";1\nx;2", ';',
         false, 2, Row({East + "\"" + Kan, "1"}) + Row({"x    ", "2"})},
        {"the line left out is not measured", Tokyo + Tokyo + ";x\n" + East + ";1\nab;22\n", ';',
         true, 3, Row({East, " 1"}) + Row({"ab", "22"})},
        {"a tab separator keeps the empty first value",
         "\t" + East + "\t7\nx\t" + EAcute + EAcute + EAcute + "\t\n", '\t', false, 2,
         Row({" ", East + " ", "7"}) + Row({"x", EAcute + EAcute + EAcute, " "})},
        {"a separator byte that cuts characters",
         "Z\xC3\xBCrich\xC3"
         "1\nab\xC3"
         "22",
         '\xC3', false, 2, Row({"Z ", "\xBCrich", "1"}) + Row({"ab", "   22", " "})},
        {"blanks trimmed before the width is counted", Nbsp + " " + Tokyo + " " + Nbsp + ";1\nab",
         ';', false, 2, Row({Tokyo, "1"}) + Row({"ab  ", " "})},
    });
}

// The cuts of the engine, and the smallest window on one thread and a small
// one on eight: every value of a few bytes is longer than these windows, and
// is measured and written in pieces that end inside its characters.
constexpr TCut LongValueCuts[] = {
    EngineCuts[0], EngineCuts[1], EngineCuts[2],
    EngineCuts[3], EngineCuts[4], {1, SmallestWindow, 2, 1},
    {3, 5, 7, 8},
};

TEST(ScreenWidths, CountsLongValuesAcrossThePiecesTheyAreReadIn) {
    const std::string Kanji = Repeat(Kan, 1000);
    // 10 bytes and 6 columns a round: a character of each length at every
    // place of a piece.
    const std::string Mixed = Repeat("a" + EAcute + Kan + Grin, 300);
    const std::string Accents = Repeat("e\xCC\x81", 700);
    ExpectOnScreen(
        {
            {"a long value of wide characters", Kanji + ";1\nx;2", ';', false, 2,
             Row({Kanji, "1"}) + Row({Trailed("x", 1999), "2"})},
            {"characters of every length", Mixed + ";x\nb;" + Mixed, ';', false, 2,
             Row({Mixed, Trailed("x", 1799)}) + Row({Trailed("b", 1799), Mixed})},
            {"a long value in a numeric column", "7\n" + Repeat(EAcute, 1500) + "\n" + Accents, ';',
             false, 3,
             Row({Blanks(1499) + "7"}) + Row({Repeat(EAcute, 1500)}) +
                 Row({Blanks(800) + Accents})},
            {"a quoted long value with doubled quotes",
             std::string("\"").append(Repeat(Kan + "\"\"", 500)).append("\";1"), ';', false, 1,
             Row({Repeat(Kan + "\"", 500), "1"})},
            {"a character cut short at the value's end", Kanji + "\xE6\xBC;1\n7", ';', false, 2,
             Row({Kanji + "\xE6\xBC", "1"}) + Row({Blanks(2001) + "7", " "})},
            {"a long value framed by long blanks",
             Blanks(3000) + Tokyo + Blanks(3000) + ";1\n" + Grin + ";2", ';', false, 2,
             Row({Tokyo, "1"}) + Row({Grin + "  ", "2"})},
        },
        LongValueCuts);
}

// A table of ASCII text is the same whichever way widths count.
TEST(ScreenWidths, GivesAsciiTablesTheirBytesWidths) {
    const std::string Inputs[] = {
        "Name;Qty;City\r\nApple;1250;Bern\r\nKiwi;7\r\n;;\r\n\"Blood orange\";-30;x\n",
        "a\tbb\t\nccc\t\t1\n\t2",
        "x;" + std::string(5000, 'w') + "\n7;\"" + std::string(3000, 'q') + "\"\"\"\n",
        "\x1A",
    };
    for (const std::string& Text : Inputs) {
        SCOPED_TRACE(Shown(Text));
        const TScratchInput Input(Text);
        ASSERT_TRUE(Input.Ready());
        for (const TCut& Cut : EngineCuts) {
            const char Separator = Text.find('\t') != std::string::npos ? '\t' : ';';
            const TConverted Bytes =
                ConvertOnScreen(Input.Source(), Separator, false, Cut, TWidthRule::Bytes);
            const TConverted Screen = ConvertOnScreen(Input.Source(), Separator, false, Cut);
            EXPECT_EQ(Screen.Outcome.Records, Bytes.Outcome.Records);
            EXPECT_EQ(Screen.Outcome.FailureCode, TextResult::Ok);
            EXPECT_TRUE(Screen.Output == Bytes.Output) << Shown(Screen.Output);
        }
    }
}

// The input changed between the passes: a value that grew wider on a
// terminal, though not in bytes, no longer fits its column.
TEST(ScreenWidths, RefusesAValueThatGrewWiderOnATerminal) {
    const std::string Before = EAcute + EAcute + EAcute + ";1\n";
    const std::string After = Kan + Kan + ";1\n";
    ASSERT_EQ(Before.size(), After.size());
    const testing_support::TScratchDir Scratch("kolvanta-screen-");
    const auto Path = Scratch.Dir() / "input.csv";
    for (const TCut& Cut : EngineCuts) {
        SCOPED_TRACE(testing::Message() << "threads " << Cut.Threads);
        ASSERT_TRUE(testing_support::WriteFileBytes(Path, Before));
        platform::THandle Handle = platform::NoHandle;
        ASSERT_EQ(platform::OpenFileForReading(Path.string(), Handle), TextResult::Ok);
        TConversionSettings Settings;
        Settings.Widths = TWidthRule::Display;
        Settings.Threads = Cut.Threads;
        Settings.ChunkSize = Cut.Chunk;
        Settings.WindowSize = Cut.Window;
        Settings.OutputBufferSize = Cut.Buffer;
        std::string Output;
        bool Changed = false;
        const TConversionOutcome Outcome =
            ConvertSource(FileSource(Handle, Before.size()), TMemorySink{Output}, Settings, nullptr,
                          nullptr, [&] { Changed = testing_support::WriteFileBytes(Path, After); });
        EXPECT_EQ(platform::CloseFile(Handle), TextResult::Ok);
        if (!Changed) {
            GTEST_SKIP() << "the system lets no one write an input that is open";
        }
        EXPECT_EQ(Outcome.FailureCode, TextResult::InvalidInput);
    }
}
} // namespace
} // namespace kolvanta
