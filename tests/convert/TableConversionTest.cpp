#include "convert/TableConversion.h"

#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "TestFiles.h"
#include "bytes/ByteSource.h"
#include "convert/InputCopy.h"
#include "table/LineScanner.h"
#include "textfile/TextStream.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
using testing_support::ConvertCut;
using testing_support::ReadFileBytes;
using testing_support::TCut;
using testing_support::TScratchDir;
using testing_support::WriteFileBytes;

// From the program's own sizes down to cuts that put a chunk, window or
// buffer boundary between every two bytes, on one thread and on several.
constexpr TCut Cuts[] = {
    {DefaultChunkSize, DefaultChunkSize + WindowSlack, DefaultOutputBuffer, 1},
    {1, SmallestWindow, 2, 1},
    {1, SmallestWindow, 2, 2},
    {2, SmallestWindow + 1, 3, 3},
    {3, 7, 5, 4},
    {7, 16, 64, 2},
    {5, 64, 1, 8},
};

const std::string ManyBlankLines(40, '\n');
const std::string SkippedAfterBlanks = ManyBlankLines + "head;x\r\na;1\r\n";
const std::string QuotedSpanning = "  \"a \"\"quoted\"\" value\"  ;7\r\nb;\r\n";
const std::string QuotedExpected =
    "a \"quoted\" value  7  \r\nb" + std::string(15 + 2 + 1 + 2, ' ') + "\r\n";
const std::string LongLine = "abcdefghijklmnopqrstuvwxyz;1\r\nb;2\r\n";
const std::string LongExpected =
    "abcdefghijklmnopqrstuvwxyz  1  \r\nb" + std::string(25 + 2, ' ') + "2  \r\n";
const std::string BlankCharacters = "\xC2\xA0\r\n\xE2\x80\xA6x\xEF\xBB\xBF;\xC2\xA0 2 \r\n\r\n";

// Every case at every block step, over the file itself and over the
// temporary copy that an input read once goes through, which ends at the
// first Ctrl-Z.
TEST(ConvertSource, GivesTheSameTableWhereverChunksWindowsAndBuffersCut) {
    testing_support::ExpectConversions(
        {},
        {
            {"CrLfPairSplitAcrossChunks", "a;1\r\nbb;22\r\n", 2, "a    1  \r\nbb  22  \r\n"},
            {"CtrlZInLaterChunkEndsInput", "x;1\r\nyy;2\r\n\x1Azzz;333\r\n", 2,
             "x   1  \r\nyy  2  \r\n"},
            {"CtrlZInsideLine", "x;1\r\nyy;2\x1Azzz;333\r\n", 2, "x   1  \r\nyy  2  \r\n"},
            {"SkippedLineAfterManyBlankLines", SkippedAfterBlanks, 2, "a  1  \r\n", ';', true},
            {"OnlyLineSkipped", "\r\n\r\nhead;x\r\n", 1, "", ';', true},
            {"LineLongerThanChunk", LongLine, 2, LongExpected},
            {"QuotedValueSpanningBuffers", QuotedSpanning, 2, QuotedExpected},
            {"MultiByteBlanksAtWindowEdges", BlankCharacters, 1, "x  2  \r\n"},
            {"TabSeparatorKeepsFirstAndDropsTrailingEmpties", "\ta\t\t \r\nb\r\n", 2,
             "   a  \r\nb     \r\n", '\t'},
            {"SeparatorAtEndAddsNoValue", "a;;\r\n;\r\n", 2, "a    \r\n     \r\n"},
            {"LoneCrAndNoFinalLineEnd", "a;1\rb;2", 2, "a  1  \r\nb  2  \r\n"},
            {"OnlyBlankLines", "\r\n \t\r\n\xC2\xA0", 0, ""},
            {"LongQuotedValueInNumericColumn", "\"a\"\"b\"\"c\"\"d\"\"e\"\r\n12\r\n", 2,
             "a\"b\"c\"d\"e  \r\n       12  \r\n"},
            {"LongNumberFramedByBlanks", "x\r\n        -42        \r\n", 2, "  x  \r\n-42  \r\n"},
        },
        Cuts, {.EveryStep = true, .ReadOnce = true});
}

std::string ConvertWith(const TByteSource& Source, char Separator, TBlockStep Step,
                        const TCut& Cut) {
    const auto Converted = ConvertCut(Source, Separator, false, Cut, Step);
    EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
    return Converted.Output;
}

// Pieces of every length from a few bytes that the block steps treat
// differently: separators, line ends, quotes, blanks of one to three bytes
// and plain text, so that piece ends fall on every byte of a block and on
// both sides of its halves; cut at a semicolon, at a tab, which is a blank,
// and at the last and the first byte of a no-break space.
TEST(ConvertSource, EveryBlockStepGivesTheSameBytes) {
    const std::string_view Bytes[] = {";",  ";", ";",  "\n",       "\r\n",         "\r",
                                      "\"", " ", "\t", "\xC2\xA0", "\xE2\x80\x83", "7",
                                      "-",  "x", "ab", "12"};
    std::string Input;
    std::uint32_t Seed = 12345;
    while (Input.size() < 20000) {
        Seed = Seed * 1103515245u + 12345u;
        Input += Bytes[(Seed >> 16) % std::size(Bytes)];
    }
    if (!ProcessorRunsAvx2()) {
        GTEST_SKIP() << "this processor runs only the portable block step";
    }
    const TScratchDir Scratch("kolvanta-block-steps-");
    const std::filesystem::path Path = Scratch.Dir() / "input.csv";
    ASSERT_TRUE(WriteFileBytes(Path, Input));
    TextStream In;
    ASSERT_EQ(OpenForReading(In, Path.string()), TextResult::Ok);
    const TByteSource Source = FileSource(In.Handle, Input.size());
    for (const char Separator : {';', '\t', '\xA0', '\xC2'}) {
        for (const TCut& Cut : {Cuts[0], Cuts[3], Cuts[5]}) {
            SCOPED_TRACE(testing::Message() << "separator " << int(Separator) << ", chunk "
                                            << Cut.Chunk << ", window " << Cut.Window);
            const std::string Baseline = ConvertWith(Source, Separator, TBlockStep::Baseline, Cut);
            EXPECT_EQ(ConvertWith(Source, Separator, TBlockStep::Avx2, Cut), Baseline);
            if (ProcessorRunsAvx512()) {
                EXPECT_EQ(ConvertWith(Source, Separator, TBlockStep::Avx512, Cut), Baseline);
            }
        }
    }
    CloseStream(In);
}

TEST(UsableBlockStep, AStepTheProcessorLacksBecomesTheNextOneDown) {
    const TBlockStep Avx2OrLess = ProcessorRunsAvx2() ? TBlockStep::Avx2 : TBlockStep::Baseline;
    const TBlockStep Best = ProcessorRunsAvx512() ? TBlockStep::Avx512 : Avx2OrLess;
    EXPECT_EQ(UsableBlockStep(TBlockStep::Baseline), TBlockStep::Baseline);
    EXPECT_EQ(UsableBlockStep(TBlockStep::Avx2), Avx2OrLess);
    EXPECT_EQ(UsableBlockStep(TBlockStep::Avx512), Best);
    // Chosen is the best the processor runs, whatever the environment says.
    EXPECT_EQ(UsableBlockStep(TBlockStep::Chosen), Best);
}

// The input rewritten between the passes, its modification time put back
// where the size stays, so that only the second pass can tell.
struct TChange {
    std::filesystem::path Path;
    std::string NewBytes;
    bool KeepTime = false;
    bool Written = false;
};

void ChangeInput(TChange& Change) {
    const auto Time = std::filesystem::last_write_time(Change.Path);
    // Where the system lets no one write a file that is open for reading,
    // the input cannot change under the run.
    Change.Written = WriteFileBytes(Change.Path, Change.NewBytes);
    if (Change.KeepTime) {
        std::filesystem::last_write_time(Change.Path, Time);
    }
}

TEST(ConvertSource, InputChangedBetweenPassesIsInvalidInput) {
    struct TChangeCase {
        const char* Name;
        std::string_view Before;
        std::string_view After;
        bool KeepTime;
    };
    const TChangeCase ChangeCases[] = {
        {"FileGrew", "a;1\r\nbb;22\r\n", "a;1\r\nbb;22\r\nc;3\r\n", false},
        {"ValueWiderThanItsColumn", "a;1\r\nbb;22\r\n", "aaa;1\r\nb;2\r\n", true},
        {"FewerRecords", "a;1\r\nb;2\r\n", "a;1\r\n\r\n\r\n\r\n ", true},
        {"MoreColumns", "a;1\r\nb;2\r\n", "a;1;2;3;45", true},
    };
    const TScratchDir Scratch("kolvanta-change-");
    for (const TChangeCase& Case : ChangeCases) {
        SCOPED_TRACE(Case.Name);
        TChange Change;
        Change.Path = Scratch.Dir() / "input.csv";
        Change.NewBytes = Case.After;
        Change.KeepTime = Case.KeepTime;
        ASSERT_TRUE(WriteFileBytes(Change.Path, Case.Before));
        TextStream In;
        ASSERT_EQ(OpenForReading(In, Change.Path.string()), TextResult::Ok);
        platform::TFileFacts Facts;
        ASSERT_EQ(platform::QueryFileFacts(In.Handle, Facts), TextResult::Ok);
        TConversionSettings Settings;
        Settings.Threads = 2;
        Settings.ChunkSize = 3;
        std::string Output;
        const TConversionOutcome Outcome =
            ConvertSource(FileSource(In.Handle, Facts.Size), TMemorySink{Output}, Settings, &Facts,
                          nullptr, [&Change] { ChangeInput(Change); });
        CloseStream(In);
        if (!Change.Written) {
            GTEST_SKIP() << "the system lets no one write an input that is open";
        }
        EXPECT_EQ(Outcome.FailureCode, TextResult::InvalidInput);
    }
}

// An output that held more bytes than the table is cut before the table is
// written, by the calling thread alone or by another thread of the
// measuring pass; no byte of the old file is left after the new lines.
TEST(ConvertStreams, AnOutputThatHeldMoreIsReplacedWhole) {
    const TScratchDir Scratch("kolvanta-replace-");
    const std::filesystem::path InPath = Scratch.Dir() / "input.csv";
    const std::filesystem::path OutPath = Scratch.Dir() / "output.txt";
    ASSERT_TRUE(WriteFileBytes(InPath, "a;1\r\nbb;22\r\nc;3\r\n"));
    for (const unsigned Threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(testing::Message() << Threads << " threads");
        ASSERT_TRUE(WriteFileBytes(OutPath, std::string(std::size_t{1} << 20, 'x')));
        TConversionSettings Settings;
        Settings.Threads = Threads;
        Settings.ChunkSize = 3;
        TextStream In;
        TextStream Out;
        ASSERT_EQ(OpenForReading(In, InPath.string()), TextResult::Ok);
        ASSERT_EQ(OpenForReplacing(Out, OutPath.string()), TextResult::Ok);
        EXPECT_EQ(ConvertStreams(In, Out, Settings), 3u);
        EXPECT_EQ(ReadFileBytes(OutPath), "a    1  \r\nbb  22  \r\nc    3  \r\n");
    }
}

void GrowInput(const std::filesystem::path& Path) {
    WriteFileBytes(Path, "a;1\r\nbb;22\r\nc;3\r\n");
}

// The program's conversion reports the change and ends with 217, whatever
// it wrote before.
TEST(ConvertStreamsDeathTest, InputChangedBetweenPassesEndsTheRun) {
    const TScratchDir Scratch("kolvanta-change-");
    std::filesystem::path Path = Scratch.Dir() / "input.csv";
    ASSERT_TRUE(WriteFileBytes(Path, "a;1\r\nbb;22\r\n"));
    {
        TextStream Probe;
        ASSERT_EQ(OpenForReading(Probe, Path.string()), TextResult::Ok);
        const bool Writable = WriteFileBytes(Path, "a;1\r\nbb;22\r\n");
        CloseStream(Probe);
        if (!Writable) {
            GTEST_SKIP() << "the system lets no one write an input that is open";
        }
    }
    const std::filesystem::path OutPath = Scratch.Dir() / "output.txt";
    const TConversionSettings Settings;
    const auto Convert = [&] {
        TextStream In;
        TextStream Out;
        if (OpenForReading(In, Path.string()) != TextResult::Ok ||
            CreateForWriting(Out, OutPath.string()) != TextResult::Ok) {
            return;
        }
        TConversionFiles Files;
        OpenConversion(Files, In, Out);
        ConvertFiles(Files, Settings, [&Path] { GrowInput(Path); });
    };
    EXPECT_EXIT(Convert(), testing::ExitedWithCode(217), "EInOutError: Invalid input");
}
} // namespace
} // namespace kolvanta
