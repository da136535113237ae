// Tables whose columns line up on a terminal (display widths): each case run
// through the whole engine at every block step, at one thread with the
// program's own sizes and on two to four threads with chunks, windows and
// output buffers so small that nearly every value is read in pieces that
// cut its characters.
#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "TestSupport.h"
#include "convert/TableConversion.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::Blanks;
using testing_support::ConvertCut;
using testing_support::CutSettings;
using testing_support::EngineCuts;
using testing_support::LongValueCuts;
using testing_support::Nbsp;
using testing_support::Repeat;
using testing_support::Row;
using testing_support::Shown;
using testing_support::TConverted;
using testing_support::TCut;
using testing_support::TReading;
using testing_support::TRule;
using testing_support::TScratchInput;

// Value with Count blanks after it.
std::string Trailed(std::string_view Value, std::size_t Count) {
    // Count is the number of blanks added, not the width reached.
    return std::string(Value).append(Count, ' ');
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
// ASCII, 36 bytes.
const std::string Letters36 = "abcdefghijklmnopqrstuvwxyz0123456789";

// Widths counted in terminal columns.
constexpr TReading OnScreen{.Widths = TWidthRule::Display};

void ExpectOnScreen(std::initializer_list<TRule> Rules, std::span<const TCut> Cuts = EngineCuts) {
    testing_support::ExpectConversions(OnScreen, Rules, Cuts, {.EveryStep = true});
}

TEST(ScreenWidths, PadsEveryCellToItsWidthOnATerminal) {
    ExpectOnScreen({
        {"combining marks and precomposed letters",
         Zurich + ";1\n" + ZurichCombined + ";22\nS\xC3\xA3o Paulo;333\n", 3,
         Row({Zurich + "   ", "  1"}) + Row({ZurichCombined + "   ", " 22"}) +
             Row({"S\xC3\xA3o Paulo", "333"})},
        {"wide characters beside ASCII", Tokyo + ";Tokyo\nOsaka;" + Osaka + "\n", 2,
         Row({Tokyo + " ", "Tokyo"}) + Row({"Osaka", Osaka + " "})},
        {"a numeric column puts wide text on the right",
         "\xE6\x95\xB0\xE9\x87\x8F;x\n12;y\n-7;" + Tokyo, 3,
         Row({"\xE6\x95\xB0\xE9\x87\x8F", "x   "}) + Row({"  12", "y   "}) + Row({"  -7", Tokyo})},
        {"empty columns and ragged records", East + ";;1\nab\n;;;" + EAcute + "\n", 3,
         Row({East, "", "1", " "}) + Row({"ab", "", " ", " "}) + Row({"  ", "", " ", EAcute})},
        {"zero-width characters and a wide emoji", Grin + ";a\xE2\x80\x8B" + "b\nxyz;c\n", 2,
         Row({Grin + " ", "a\xE2\x80\x8B"
                          "b"}) +
             Row({"xyz", "c "})},
        {"bytes outside any character count one each", "\xC3;\xE6\xBC\nab;c", 2,
         Row({"\xC3 ", "\xE6\xBC"}) + Row({"ab", "c "})},
        {"a quoted value loses its quotes first", "\"" + East + "\"\"" + Kan + "\";1\nx;2", 2,
         Row({East + "\"" + Kan, "1"}) + Row({"x    ", "2"})},
        {"the line left out is not measured", Tokyo + Tokyo + ";x\n" + East + ";1\nab;22\n", 3,
         Row({East, " 1"}) + Row({"ab", "22"}), ';', true},
        {"a tab separator keeps the empty first value",
         "\t" + East + "\t7\nx\t" + EAcute + EAcute + EAcute + "\t\n", 2,
         Row({" ", East + " ", "7"}) + Row({"x", EAcute + EAcute + EAcute, " "}), '\t'},
        {"a separator byte that cuts characters",
         "Z\xC3\xBCrich\xC3"
         "1\nab\xC3"
         "22",
         2, Row({"Z ", "\xBCrich", "1"}) + Row({"ab", "   22", " "}), '\xC3'},
        {"blanks trimmed before the width is counted", Nbsp + " " + Tokyo + " " + Nbsp + ";1\nab",
         2, Row({Tokyo, "1"}) + Row({"ab  ", " "})},
        // The 64 bytes from the first value's start hold the other
        // script, which begins more than 32 bytes on.
        {"another script after ASCII values in the same line",
         "a;" + Letters36 + ";" + Zurich + ";x\nb;c;d;e\n", 2,
         Row({"a", Letters36, Zurich, "x"}) + Row({"b", Trailed("c", 35), Trailed("d", 5), "e"})},
    });
}

TEST(ScreenWidths, CountsLongValuesAcrossThePiecesTheyAreReadIn) {
    const std::string Kanji = Repeat(Kan, 1000);
    // 10 bytes and 6 columns a round: a character of each length at every
    // place of a piece.
    const std::string Mixed = Repeat("a" + EAcute + Kan + Grin, 300);
    const std::string Accents = Repeat("e\xCC\x81", 700);
    ExpectOnScreen(
        {
            {"a long value of wide characters", Kanji + ";1\nx;2", 2,
             Row({Kanji, "1"}) + Row({Trailed("x", 1999), "2"})},
            {"characters of every length", Mixed + ";x\nb;" + Mixed, 2,
             Row({Mixed, Trailed("x", 1799)}) + Row({Trailed("b", 1799), Mixed})},
            {"a long value in a numeric column", "7\n" + Repeat(EAcute, 1500) + "\n" + Accents, 3,
             Row({Blanks(1499) + "7"}) + Row({Repeat(EAcute, 1500)}) +
                 Row({Blanks(800) + Accents})},
            {"a quoted long value with doubled quotes",
             std::string("\"").append(Repeat(Kan + "\"\"", 500)).append("\";1"), 1,
             Row({Repeat(Kan + "\"", 500), "1"})},
            {"a character cut short at the value's end", Kanji + "\xE6\xBC;1\n7", 2,
             Row({Kanji + "\xE6\xBC", "1"}) + Row({Blanks(2001) + "7", " "})},
            {"a long value framed by long blanks",
             Blanks(3000) + Tokyo + Blanks(3000) + ";1\n" + Grin + ";2", 2,
             Row({Tokyo, "1"}) + Row({Grin + "  ", "2"})},
        },
        LongValueCuts);
}

// Lines with more bytes than terminal columns, in output buffers from too
// small for one line to a few lines: a line begun whole grows past the
// room left, moves to the buffer's front, or goes out in pieces once it is
// longer than the buffer.
TEST(ScreenWidths, GrowsLinesOfMoreBytesThanColumnsUpToTheBuffersEnd) {
    // More bytes added than one step of blanks covers: 82 bytes in 2
    // columns, and 106 in 26, whose line goes first and leaves its bytes in
    // the buffer where the next line's blanks go. Built part by part, where
    // GCC 12 warns falsely of the sums.
    const std::string Marks = Repeat("\xCC\x81", 40);
    std::string Accented = "e";
    Accented += Marks;
    Accented += 'z';
    std::string Letters = "a";
    Letters += Marks;
    Letters += "bcdefghijklmnopqrstuvwxyz";
    std::vector<TCut> Cuts;
    for (std::size_t Buffer = 1; Buffer <= 128; ++Buffer) {
        Cuts.push_back({DefaultChunkSize, DefaultChunkSize + WindowSlack, Buffer, 1});
    }
    ExpectOnScreen({{"values of every script in both columns",
                     Zurich + ";1\nab;22\n" + Tokyo + Tokyo + ";" + EAcute + "\nx;444\n" + East +
                         ";" + Kan + "\n",
                     5,
                     Row({Zurich + "  ", "  1"}) + Row({"ab      ", " 22"}) +
                         Row({Tokyo + Tokyo, "  " + EAcute}) + Row({"x       ", "444"}) +
                         Row({East + "      ", " " + Kan})},
                    {"values of many combining marks far from the line's end",
                     "ab;" + Letters + ";22\n" + Accented + ";x;1\n", 2,
                     Row({"ab", Letters, "22"}) + Row({Accented, Trailed("x", 25), " 1"})}},
                   Cuts);
}

// A table of ASCII text is the same whichever way widths count.
TEST(ScreenWidths, GivesAsciiTablesTheirBytesWidths) {
    // Ragged and empty records, tabs, values of thousands of bytes, and an input that a Ctrl-Z
    // ends at once.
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
            // Only the second text holds tabs; the others are cut at semicolons.
            const char Separator = Text.find('\t') != std::string::npos ? '\t' : ';';
            // The same cut for both readings, so that they differ in nothing but how widths count.
            const TConverted Bytes = ConvertCut(Input.Source(), Separator, false, Cut);
            const TConverted Screen =
                ConvertCut(Input.Source(), Separator, false, Cut, TBlockStep::Chosen, OnScreen);
            EXPECT_EQ(Screen.Outcome.Records, Bytes.Outcome.Records);
            EXPECT_EQ(Screen.Outcome.FailureCode, TextResult::Ok);
            EXPECT_TRUE(Screen.Output == Bytes.Output) << Shown(Screen.Output);
        }
    }
}

// The input changed between the passes: a value that grew wider on a
// terminal, though not in bytes, no longer fits its column.
TEST(ScreenWidths, RefusesAValueThatGrewWiderOnATerminal) {
    // Three letters of two bytes and two characters of three bytes both make 6 bytes, but 3
    // columns against 4.
    const std::string Before = EAcute + EAcute + EAcute + ";1\n";
    const std::string After = Kan + Kan + ";1\n";
    // With equal sizes the change cannot show in the number of bytes, only in the width.
    ASSERT_EQ(Before.size(), After.size());
    const testing_support::TScratchDir Scratch("kolvanta-screen-");
    const auto Path = Scratch.Dir() / "input.csv";
    for (const TCut& Cut : EngineCuts) {
        SCOPED_TRACE(testing::Message() << "threads " << Cut.Threads);
        // Written again for each cut, because the round before left the changed text in the file.
        ASSERT_TRUE(testing_support::WriteFileBytes(Path, Before));
        platform::THandle Handle = platform::NoHandle;
        ASSERT_EQ(platform::OpenFileForReading(Path.string(), Handle), TextResult::Ok);
        const TConversionSettings Settings = CutSettings(Cut, OnScreen);
        std::string Output;
        bool Changed = false;
        // The callback rewrites the file after the first pass has fixed the column at 3 columns
        // and before the second pass reads the value that now needs 4.
        const TConversionOutcome Outcome =
            ConvertSource(FileSource(Handle, Before.size()), TMemorySink{Output}, Settings, nullptr,
                          nullptr, [&] { Changed = testing_support::WriteFileBytes(Path, After); });
        // Closed before the skip below, which returns from the test.
        EXPECT_EQ(platform::CloseFile(Handle), TextResult::Ok);
        // Without the change the table is right and there is no failure to expect.
        if (!Changed) {
            GTEST_SKIP() << "the system lets no one write an input that is open";
        }
        EXPECT_EQ(Outcome.FailureCode, TextResult::InvalidInput);
    }
}
} // namespace
} // namespace kolvanta
