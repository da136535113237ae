/*
 * Writes each case to a scratch file, opens it through TCopiedFile and checks that the copy ends
 * just before the first Ctrl-Z, or holds the whole input where there is none. The sizes are
 * compared first, then the bytes, read back through ReadSourceAt. Inputs are built from
 * CopyBlockSize, so that the Ctrl-Z or the end of the data falls inside a block, exactly at a
 * block's end and beyond the first block.
 */
#include "convert/InputCopy.h"

#include "TestFiles.h"
#include "bytes/ByteSource.h"
#include "textfile/TextStream.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kolvanta {
namespace {
using testing_support::TCopiedFile;
using testing_support::TScratchDir;

// The whole source, read back at offsets in pieces that do not line up
// with the copy's blocks.
std::string ReadWholeSource(const TByteSource& Source) {
    // One byte more than Size, so that a source giving too much comes out longer than expected
    // instead of being cut to fit.
    std::string Bytes(static_cast<std::size_t>(Source.Size) + 1, '\0');
    constexpr std::size_t Piece = 100000;
    std::size_t Total = 0;
    for (;;) {
        std::size_t Got = 0;
        EXPECT_EQ(ReadSourceAt(Source, Total, Bytes.data() + Total,
                               std::min(Piece, Bytes.size() - Total), Got),
                  TextResult::Ok);
        if (Got == 0) {
            break;
        }
        Total += Got;
    }
    Bytes.resize(Total);
    return Bytes;
}

// Bytes that differ from block to block, so that a block written twice or
// out of place shows.
std::string Pattern(std::size_t Size) {
    std::string Bytes(Size, '\0');
    for (std::size_t Index = 0; Index < Size; ++Index) {
        // Only lower-case letters come out, so the pattern holds no Ctrl-Z of its own; Index /
        // 1000 shifts the 26-byte cycle by one letter every 1000 bytes.
        Bytes[Index] = static_cast<char>('a' + (Index * 7 + Index / 1000) % 26);
    }
    return Bytes;
}

TEST(CopyInput, CopiesUpToTheFirstCtrlZAcrossBlocks) {
    struct TCase {
        const char* Name;
        std::string Input;
        std::string Expected;
    };
    const std::string Large = Pattern(2 * CopyBlockSize + 12345);
    const std::string Block = Pattern(CopyBlockSize);
    const TCase Cases[] = {
        {"Empty", "", ""},
        {"CtrlZFirst",
         "\x1A"
         "a;b\r\n",
         ""},
        {"SeveralBlocks", Large, Large},
        {"ExactlyOneBlock", Block, Block},
        {"CtrlZJustAfterABlock", Block + "\x1A" + "tail", Block},
        {"CtrlZInLaterBlock", Large + "\x1A" + Large, Large},
        {"OnlyTheFirstCtrlZCounts",
         "a\x1A"
         "b\x1A",
         "a"},
    };
    const TScratchDir Scratch("kolvanta-input-copy-");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::filesystem::path Path = Scratch.Dir() / "input.csv";
        const TCopiedFile Copied(Path, Case.Input);
        ASSERT_TRUE(Copied.Written);
        ASSERT_EQ(Copied.Opened, TextResult::Ok);
        EXPECT_EQ(Copied.Source.Size, Case.Expected.size());
        EXPECT_EQ(Copied.Copy.Size, Case.Expected.size());
        // Compared inside EXPECT_TRUE so that a failure does not print whole blocks.
        EXPECT_TRUE(ReadWholeSource(Copied.Source) == Case.Expected);
    }
}
} // namespace
} // namespace kolvanta
