/*
 * Runs the text stream against real files: bytes are written to a scratch directory and read back
 * line by line, or written through the stream and compared with what the file then holds. The
 * fixture gives each of its tests a fresh directory and removes it afterwards. The tests walk
 * tables of cases, opening a new stream for each case, and a trace names the case that failed.
 * Misuse ends the process, so those cases run in a child process whose exit code and report are
 * checked. The texts for result codes need no file and are tested without the fixture.
 */
#include "textfile/TextStream.h"

#include "TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::AppendHexByte;
using testing_support::MakeScratchDir;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

// Bytes whose value depends on their position, with a period that does not
// divide the block size, so that a lost, doubled or shifted block shows.
std::string MakePattern(std::size_t Size) {
    std::string Text(Size, ' ');
    for (std::size_t Index = 0; Index < Size; ++Index) {
        // The values run from '!' (33) to 'y' (33 + 88 = 121), so a pattern never holds CR, LF or
        // Ctrl-Z and reads back as one single line whatever its size. Index 89 gives '!' again. A
        // wider range would have to keep clear of those three bytes.
        Text[Index] = static_cast<char>('!' + Index % 89);
    }
    return Text;
}

// In a failure trace a line shows as its length and its first bytes in hex,
// and only the first lines are shown.
std::string DescribeLines(const std::vector<std::string>& Lines) {
    std::string Description = std::to_string(Lines.size()) + " lines:";
    for (std::size_t Index = 0; Index < Lines.size() && Index < 25; ++Index) {
        Description += " [" + std::to_string(Lines[Index].size()) + " bytes";
        for (std::size_t Pos = 0; Pos < Lines[Index].size() && Pos < 8; ++Pos) {
            Description += Pos == 0 ? ": " : " ";
            AppendHexByte(Description, Lines[Index][Pos]);
        }
        Description += "]";
    }
    return Description;
}

class TextStreamFiles : public testing::Test {
  protected:
    void SetUp() override { Dir = MakeScratchDir("kolvanta-stream-"); }
    // This form of remove_all throws if something cannot be removed, so a test should have closed
    // its streams by the time it returns.
    void TearDown() override { fs::remove_all(Dir); }

    // Reads the file as the program does: an end test before every line.
    std::vector<std::string> ReadAllLines(const std::string& Bytes) {
        // The cases of a test share this one path, each replacing the file of the case before, so
        // a stream must be closed before the next call.
        const fs::path Path = Dir / "in.csv";
        WriteFileBytes(Path, Bytes);
        TextStream Stream;
        // An ASSERT cannot stand here, because it returns without a value and this method returns
        // the lines.
        EXPECT_EQ(OpenForReading(Stream, Path.string()), TextResult::Ok);
        std::vector<std::string> Lines;
        std::string Spill;
        while (!AtEnd(Stream)) {
            // The line becomes a string of its own at once, before the next call is handed the
            // same Spill. The limit below allows for a last line without a line end: "a\rb" has 3
            // bytes, so 4 lines pass and a fifth stops the loop.
            Lines.emplace_back(ReadLine(Stream, Spill));
            // Every line but the last uses up a byte: more lines mean that a
            // line end is never consumed.
            if (Lines.size() > Bytes.size() + 1) {
                // Without the break a stream that stands still would fill the memory. The failure
                // is not fatal, so the stream is still closed below.
                ADD_FAILURE() << "the stream never reaches its end";
                break;
            }
        }
        // The end, once reached, stays.
        EXPECT_TRUE(AtEnd(Stream));
        CloseStream(Stream);
        return Lines;
    }

    fs::path Dir;
};

// A line end closes a line and does not open another: "a\nb\n" gives two lines, not three. CR LF
// counts as one end, while LF CR and CR CR count as two.
TEST_F(TextStreamFiles, SplitsLinesAtEveryLineEnd) {
    const std::string Long = MakePattern(100000);
    const std::string Block = MakePattern(BufferSize);
    // Content that ends right in front of the last byte of the first block,
    // or of the second, so that the next byte written is that last byte.
    const std::string UpToLastOfBlock = MakePattern(BufferSize - 1);
    const std::string UpToLastOfSecondBlock = MakePattern(2 * BufferSize - 1);
    // Lines of every length from 0 to 20, so that each line end falls at
    // every place of an eight-byte word, made of bytes that lie next to the
    // line-end bytes or differ from them only in the high bit.
    const std::string NearLineEnds = "\x0B\x0C\x0E\x19\x1B\x8A\x8D\x9A\xFF\x01\x09";
    const char* const LineEnds[] = {"\n", "\r", "\r\n"};
    std::string EveryLength;
    std::vector<std::string> EveryLengthLines;
    // Length % 3 picks the line end: 0 takes LF, 1 takes CR, 2 takes CR LF. The one empty line
    // comes first, so no CR is directly followed by the LF of an empty line, which would merge two
    // ends into one.
    for (std::size_t Length = 0; Length <= 20; ++Length) {
        std::string Line;
        for (std::size_t Index = 0; Index < Length; ++Index) {
            // Adding Length shifts the starting byte from line to line. Length 2 takes entries 2
            // and 3, the bytes 0E and 19. The bytes 19, 1B and 9A are there for Ctrl-Z (1A), which
            // ends the text as a line end ends a line.
            Line += NearLineEnds[(Length + Index) % NearLineEnds.size()];
        }
        EveryLength += Line + LineEnds[Length % 3];
        EveryLengthLines.push_back(Line);
    }
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::vector<std::string> Lines;
    };
    // In the block cases the pattern takes BufferSize - 1 bytes, so the CR is the last byte of the
    // block and what follows it lies in the next one; the pair must still count as one end. Ctrl-Z
    // hides all that follows it, line ends included, and adds no empty line after a finished one.
    // Its literals are split because a hex escape takes in all hex digits behind it: "\x1Ab" would
    // be one escape. The text with a NUL passes its length, 6, as it would otherwise stop at the
    // NUL.
    const TCase Cases[] = {
        {"empty file", "", {}},
        {"last line without a line end", "a;b", {"a;b"}},
        {"CR LF pairs", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
        {"CR CR is two line ends", "a\r\rb", {"a", "", "b"}},
        {"empty lines only", "\n\r\n\r", {"", "", ""}},
        {"CR last of a block, LF first of the next",
         UpToLastOfBlock + "\r\nb",
         {UpToLastOfBlock, "b"}},
        {"CR last of a block, CR first of the next",
         UpToLastOfBlock + "\r\rb",
         {UpToLastOfBlock, "", "b"}},
        {"CR last of a block, text first of the next",
         UpToLastOfBlock + "\rb",
         {UpToLastOfBlock, "b"}},
        {"LF last of a block, CR first of the next",
         UpToLastOfBlock + "\n\rb",
         {UpToLastOfBlock, "", "b"}},
        {"CR the last byte of a file of one block", UpToLastOfBlock + "\r", {UpToLastOfBlock}},
        {"CR LF split after a line longer than a block",
         UpToLastOfSecondBlock + "\r\nb",
         {UpToLastOfSecondBlock, "b"}},
        {"a line of exactly one block", Block + "\r\nb", {Block, "b"}},
        {"a line of 100 000 bytes", Long, {Long}},
        {"a line of 100 000 bytes between others", "a\n" + Long + "\r\nb", {"a", Long, "b"}},
        {"Ctrl-Z in the middle",
         "a\x1A"
         "b\nc",
         {"a"}},
        {"Ctrl-Z inside a word of a long line",
         "0123456789\x1A"
         "abcdefgh\nxyz",
         {"0123456789"}},
        {"Ctrl-Z at the start",
         "\x1A"
         "abc\n",
         {}},
        {"Ctrl-Z after a line end", "a\r\n\x1A\r\nb", {"a"}},
        {"Ctrl-Z first of the second block",
         Block + "\x1A"
                 "b",
         {Block}},
        {"lines of every length", EveryLength, EveryLengthLines},
        {"NUL and tab are content", std::string("a\0\tb\fc", 6), {std::string("a\0\tb\fc", 6)}},
        {"byte-order mark kept", "\xEF\xBB\xBFName;Age\r\nx", {"\xEF\xBB\xBFName;Age", "x"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::vector<std::string> Lines = ReadAllLines(Case.Bytes);
        // Comparing inside EXPECT_TRUE keeps lines of 100 000 bytes out of the log; the short
        // descriptions are built only on failure.
        EXPECT_TRUE(Lines == Case.Lines)
            << "got " << DescribeLines(Lines) << "\nwanted " << DescribeLines(Case.Lines);
    }
}

TEST_F(TextStreamFiles, WritesBytesAsGivenAndCrLfAtEveryLineEnd) {
    // The 17 bytes beyond three blocks leave a part-filled block, which must reach the file as
    // well.
    const std::string Big = MakePattern(3 * BufferSize + 17);
    std::string ManyLines;
    for (int Line = 0; Line < 20000; ++Line) {
        ManyLines += "line " + std::to_string(Line) + "\r\n";
    }
    // The digits of this value stand for Largest + 1, so code that negates it as a signed number
    // before writing would overflow.
    constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
    struct TCase {
        const char* Name;
        // Gets a stream already open for writing and must leave it open, since the loop closes it.
        // A std::function is needed because one case captures Big.
        std::function<void(TextStream&)> Write;
        std::string Bytes;
    };
    const TCase Cases[] = {
        {"created and closed", [](TextStream&) {}, ""},
        {"an empty text", [](TextStream& Out) { WriteText(Out, ""); }, ""},
        {"line ends",
         [](TextStream& Out) {
             WriteText(Out, "a");
             EndLine(Out);
             EndLine(Out);
             WriteText(Out, "b;c");
             // The expected bytes hold "b;c" directly followed by the two blanks: ending a write
             // adds nothing to the file, unlike ending a line.
             EndWrite(Out);
             WriteText(Out, "  ");
             EndLine(Out);
         },
         "a\r\n\r\nb;c  \r\n"},
        {"characters unconverted, no byte-order mark",
         [](TextStream& Out) {
             // These are 7 bytes; with the NUL and FC written singly they make the 9 expected. FC
             // alone is not valid UTF-8, so a conversion on the way out would show.
             WriteText(Out, "Z\xC3\xBCrich");
             WriteChar(Out, '\0');
             WriteChar(Out, '\xFC');
         },
         std::string("Z\xC3\xBCrich\0\xFC", 9)},
        {"integers",
         [](TextStream& Out) {
             for (const std::int64_t Value : {std::int64_t{0}, std::int64_t{7}, std::int64_t{-1},
                                              std::int64_t{1000}, Largest, Smallest}) {
                 WriteInteger(Out, Value);
                 WriteChar(Out, ' ');
             }
         },
         "0 7 -1 1000 9223372036854775807 -9223372036854775808 "},
        {"exactly one block", [](TextStream& Out) { WriteText(Out, MakePattern(BufferSize)); },
         MakePattern(BufferSize)},
        {"one text larger than three blocks", [&Big](TextStream& Out) { WriteText(Out, Big); },
         Big},
        {"many short lines",
         [](TextStream& Out) {
             for (int Line = 0; Line < 20000; ++Line) {
                 WriteText(Out, "line ");
                 WriteInteger(Out, Line);
                 EndLine(Out);
             }
         },
         ManyLines},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const fs::path Path = Dir / "out.txt";
        // The file exists beforehand with 12 bytes, so the cases with no output also prove that
        // creating empties it.
        WriteFileBytes(Path, "old contents");
        TextStream Out;
        // Fatal on purpose: writing to a stream that is not open ends the whole test program.
        ASSERT_EQ(CreateForWriting(Out, Path.string()), TextResult::Ok);
        Case.Write(Out);
        // The file is read back only after the close, when all that was written has to be in it.
        CloseStream(Out);
        EXPECT_EQ(Out.Mode, TStreamMode::Closed);
        const std::string Written = ReadFileBytes(Path);
        // The size is compared on its own because a failure then shows two numbers, while the
        // comparison of contents shows none.
        EXPECT_EQ(Written.size(), Case.Bytes.size());
        EXPECT_TRUE(Written == Case.Bytes);
    }
}

TEST_F(TextStreamFiles, FailedOpenLeavesTheStreamClosed) {
    struct TCase {
        const char* Name;
        std::function<TextResult(TextStream&)> Open;
        // A result passes if it equals one of these, which lets systems differ in how they name
        // the same failure.
        std::vector<TextResult> Accepted;
    };
    const std::string Missing = (Dir / "missing.csv").string();
    const std::string InMissingDir = (Dir / "no-dir" / "out.txt").string();
    const TCase Cases[] = {
        {"missing file",
         [&](TextStream& S) { return OpenForReading(S, Missing); },
         {TextResult::FileNotFound}},
        {"directory read",
         [&](TextStream& S) { return OpenForReading(S, Dir.string()); },
         {TextResult::AccessDenied}},
        // A system that tells a missing directory from a missing file says
        // "path not found"; one that does not, "file not found".
        {"create in a missing directory",
         [&](TextStream& S) { return CreateForWriting(S, InMissingDir); },
         {TextResult::FileNotFound, TextResult::InvalidFileName}},
        {"create over a directory",
         [&](TextStream& S) { return CreateForWriting(S, Dir.string()); },
         {TextResult::AccessDenied}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TextStream Stream;
        const TextResult Result = Case.Open(Stream);
        EXPECT_NE(std::find(Case.Accepted.begin(), Case.Accepted.end(), Result),
                  Case.Accepted.end())
            << "result " << static_cast<int>(Result);
        EXPECT_EQ(Stream.Mode, TStreamMode::Closed);
    }
    // Opening for reading must not create the file, and a failed create must not leave the missing
    // directory behind.
    EXPECT_FALSE(fs::exists(Missing));
    EXPECT_FALSE(fs::exists(Dir / "no-dir"));
}

// Every operation on a stream in the wrong mode, and a failed checked open,
// ends the run with the failure report naming the result.
TEST_F(TextStreamFiles, WrongUseEndsTheRunWithTheFailureReport) {
    const std::string In = (Dir / "in.csv").string();
    WriteFileBytes(In, "a\r\n");
    struct TCase {
        const char* Name;
        // A plain function pointer takes only lambdas without captures, so the paths come in as
        // arguments.
        void (*Run)(const std::string& Dir, const std::string& In);
        const char* Message;
    };
    // Being static, the two helpers can be used in the lambdas below without a capture.
    static const auto OpenIn = [](TextStream& Stream, const std::string& In) {
        if (OpenForReading(Stream, In) != TextResult::Ok) {
            // Any code but the expected 217 will do: a failed preparation then fails the case
            // instead of passing for the misuse under test.
            std::_Exit(3);
        }
    };
    static const auto OpenOut = [](TextStream& Stream, const std::string& Dir) {
        if (CreateForWriting(Stream, Dir + "/out.txt") != TextResult::Ok) {
            std::_Exit(3);
        }
    };
    // A closed stream gives "File not open" for reading and writing alike. The messages with "for
    // input" and "for output" belong to a stream that is open in the other direction.
    const TCase Cases[] = {
        {"end test on a closed stream",
         [](const std::string&, const std::string&) {
             TextStream Stream;
             AtEnd(Stream);
         },
         "File not open"},
        {"line read on a closed stream",
         [](const std::string&, const std::string&) {
             TextStream Stream;
             std::string Spill;
             ReadLine(Stream, Spill);
         },
         "File not open"},
        {"text written to a closed stream",
         [](const std::string&, const std::string&) {
             TextStream Stream;
             WriteText(Stream, "a");
         },
         "File not open"},
        {"line end on a closed stream",
         [](const std::string&, const std::string&) {
             TextStream Stream;
             EndLine(Stream);
         },
         "File not open"},
        {"closing twice",
         [](const std::string&, const std::string& In) {
             TextStream Stream;
             OpenIn(Stream, In);
             CloseStream(Stream);
             // The first close must succeed quietly; the report has to come from this second one.
             CloseStream(Stream);
         },
         "File not open"},
        {"end test on a writing stream",
         [](const std::string& Dir, const std::string&) {
             TextStream Stream;
             OpenOut(Stream, Dir);
             AtEnd(Stream);
         },
         "File not open for input"},
        {"line read on a writing stream",
         [](const std::string& Dir, const std::string&) {
             TextStream Stream;
             OpenOut(Stream, Dir);
             std::string Spill;
             ReadLine(Stream, Spill);
         },
         "File not open for input"},
        {"text written to a reading stream",
         [](const std::string&, const std::string& In) {
             TextStream Stream;
             OpenIn(Stream, In);
             WriteText(Stream, "a");
         },
         "File not open for output"},
        {"character written to a reading stream",
         [](const std::string&, const std::string& In) {
             TextStream Stream;
             OpenIn(Stream, In);
             WriteChar(Stream, 'a');
         },
         "File not open for output"},
        {"integer written to a reading stream",
         [](const std::string&, const std::string& In) {
             TextStream Stream;
             OpenIn(Stream, In);
             WriteInteger(Stream, 1);
         },
         "File not open for output"},
        {"line end on a reading stream",
         [](const std::string&, const std::string& In) {
             TextStream Stream;
             OpenIn(Stream, In);
             EndLine(Stream);
         },
         "File not open for output"},
        {"checked open of a missing file",
         [](const std::string& Dir, const std::string&) {
             TextStream Stream;
             // The open itself just returns a result; it is this check that ends the run. No file
             // of this name is made in the scratch directory.
             CheckOpenResult(OpenForReading(Stream, Dir + "/help.txt"));
         },
         "File not found"},
        {"checked open of a directory",
         [](const std::string& Dir, const std::string&) {
             TextStream Stream;
             CheckOpenResult(OpenForReading(Stream, Dir));
         },
         "Access denied"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The report's first two lines, in the few regular expression forms
        // that every system's death tests understand; some read the child's
        // output as text, so its CR may be gone.
        const std::string Report =
            std::string("^An unhandled exception occurred at \\$\\w+:\r?\nEInOutError: ") +
            Case.Message + "\r?\n";
        // The call runs in a child process, so its exit does not end the tests, and a call that
        // returns normally fails the case. The line break at the end of the pattern matters:
        // without it "File not open" would also match "File not open for input".
        EXPECT_EXIT(Case.Run(Dir.string(), In), testing::ExitedWithCode(217), Report);
    }
}

TEST(FormatResultMessage, NamesEveryCode) {
    struct TCase {
        std::uint16_t Code;
        const char* Message;
    };
    const TCase Cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "Access denied"},
        {6, "Invalid file handle"},
        {15, "Invalid drive specified"},
        {100, "Read past end of file"},
        {101, "Disk Full"},
        {102, "File not assigned"},
        {103, "File not open"},
        {104, "File not open for input"},
        {105, "File not open for output"},
        {106, "Invalid input"},
        // Codes without a text of their own show their number, at least
        // three digits wide.
        {1, "Unknown Run-Time error : 001"},
        {38, "Unknown Run-Time error : 038"},
        {107, "Unknown Run-Time error : 107"},
        {150, "Unknown Run-Time error : 150"},
        {1161, "Unknown Run-Time error : 1161"},
        {65535, "Unknown Run-Time error : 65535"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Code);
        // The longest text here, the unknown code 65535, takes 25 characters before the number and
        // 5 digits, so 30 of the 40 bytes.
        char Out[40];
        const std::size_t Length =
            FormatResultMessage(static_cast<TextResult>(Case.Code), Out, sizeof Out);
        // The string is built from the returned length, so the test does not depend on a closing
        // NUL.
        EXPECT_EQ(std::string(Out, Length), Case.Message);
    }
}
} // namespace
} // namespace kolvanta
