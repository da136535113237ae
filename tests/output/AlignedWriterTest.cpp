/*
 * Writes small and large tables to a real file and compares the bytes read back with bytes spelled
 * out by hand. Each case goes through the whole chain: records are stored, the columns analysed
 * for width and type, and the table written with those descriptions. The analysis has to come
 * before the writing, because the padding depends on it. The large cases are sized from
 * BufferSize, so that values and lines end on, just past or well beyond a stream block.
 */
#include "output/AlignedWriter.h"

#include "TestSupport.h"
#include "output/ColumnAnalysis.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::MakeScratchDir;
using testing_support::ReadFileBytes;
using testing_support::StoreRecords;
using testing_support::TRecords;

class WriteAlignedTableTest : public testing::Test {
  protected:
    void SetUp() override { Dir = MakeScratchDir("kolvanta-writer-"); }
    void TearDown() override { fs::remove_all(Dir); }

    // Stores, analyses and writes the records; gives the file's bytes.
    std::string WriteRecords(const TRecords& Records) {
        TAllFields Table;
        StoreRecords(Table, Records);
        TFieldDescriptions Descriptions;
        AnalyseColumns(Table, Descriptions);
        // The cases of a test share this path, so creating the file must drop the bytes of the
        // case before: "no record" follows a filled table and expects an empty file.
        const fs::path Path = Dir / "out.txt";
        TextStream OutFile;
        // An ASSERT macro cannot stand here, since it returns without a value and this method
        // gives back a string.
        EXPECT_EQ(CreateForWriting(OutFile, Path.string()), TextResult::Ok);
        WriteAlignedTable(OutFile, Table, Descriptions);
        // WriteAlignedTable closes the stream itself. Reading before that could miss bytes still
        // held in the stream's block.
        EXPECT_EQ(OutFile.Mode, TStreamMode::Closed);
        return ReadFileBytes(Path);
    }

    fs::path Dir;
};

TEST_F(WriteAlignedTableTest, PadsEveryCellToItsColumn) {
    const std::string Long(300, 'L');
    // Wider than a stream block, so that its fill crosses a refill.
    const std::string Huge(BufferSize + 100, 'H');
    struct TCase {
        const char* Name;
        TRecords Records;
        std::string Bytes;
    };
    // Enough lines to fill several stream blocks, of a length that does not
    // divide the block size.
    TRecords ManyRecords;
    std::string ManyBytes;
    for (int Index = 0; Index < 6000; ++Index) {
        const std::string Name = std::string("n").append(std::to_string(Index));
        const std::string Number = std::to_string(Index * 7);
        ManyRecords.push_back({Name, Number});
        // Both columns are 5 wide, from "n5999" and 5999 * 7 = 41993, so a line has 5 + 2 + 5 + 2
        // + 2 = 16 bytes. With 10001 records "n10000" would have 6 bytes and 5 - 6 would wrap
        // around in the unsigned blank count.
        ManyBytes += Name + std::string(5 - Name.size(), ' ') + "  " +
                     std::string(5 - Number.size(), ' ') + Number + "  \r\n";
    }
    // Lines of exactly one block with their gap and line break, and of one
    // byte more.
    const std::string FillsBlock(BufferSize - 4, 'F');
    // With the gap of 2 and the line break of 2 this makes BufferSize + 1 bytes.
    const std::string PastBlock(BufferSize - 3, 'P');
    // The gap of two blanks follows the last cell as well. In the worked example the widths are 5,
    // 4 and 7, so each line has 5 + 2 + 4 + 2 + 7 + 2 + 2 = 24 bytes. A single integer aligns its
    // whole column right, header included, which is why "b" stands at the right below "7" and the
    // long value.
    const TCase Cases[] = {
        {"worked example",
         {{"Name", "Qty", "City"}, {"Apple", "1250", "Bern"}, {"Kiwi", "7", "Z\xC3\xBCrich"}},
         "Name    Qty  City     \r\n"
         "Apple  1250  Bern     \r\n"
         "Kiwi      7  Z\xC3\xBCrich  \r\n"},
        {"no record", {}, ""},
        {"one empty value", {{""}}, "  \r\n"},
        {"short record padded with empty cells",
         {{"Name", "Qty", "City"}, {"Kiwi"}, {"Fig", "12"}},
         // Widths 4, 3 (numeric) and 4; a missing cell is its width in blanks.
         "Name  Qty  City  \r\n"
         "Kiwi" +
             std::string(2 + 3 + 2 + 4 + 2, ' ') + "\r\n" + "Fig " + "  " + " 12" + "  " +
             std::string(4 + 2, ' ') + "\r\n"},
        {"all-empty column",
         {{"a", "", "1"}, {"bb", "", "22"}},
         "a "
         "  "
         ""
         "  "
         " 1"
         "  \r\n"
         "bb"
         "  "
         ""
         "  "
         "22"
         "  \r\n"},
        {"300-byte value",
         {{Long, "1"}, {"x", "2"}},
         Long + "  1  \r\n" + "x" + std::string(299, ' ') + "  2  \r\n"},
        {"many lines", ManyRecords, ManyBytes},
        {"a line of one block",
         {{"a"}, {FillsBlock}, {"b"}},
         std::string("a").append(FillsBlock.size() - 1, ' ') + "  \r\n" + FillsBlock + "  \r\n" +
             "b" + std::string(FillsBlock.size() - 1, ' ') + "  \r\n"},
        {"a line one byte longer than a block",
         {{"7"}, {PastBlock}, {"b"}},
         std::string(PastBlock.size() - 1, ' ') + "7  \r\n" + PastBlock + "  \r\n" +
             std::string(PastBlock.size() - 1, ' ') + "b  \r\n"},
        {"value wider than a block, then a short record",
         {{Huge, "x"}, {"1"}},
         Huge + "  x  \r\n" + std::string(Huge.size() - 1, ' ') + "1  " + "   \r\n"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const std::string Written = WriteRecords(Case.Records);
        EXPECT_EQ(Written.size(), Case.Bytes.size());
        if (Case.Bytes.size() < 1000) {
            EXPECT_EQ(Written, Case.Bytes);
        } else {
            // EXPECT_EQ would print both strings on a mismatch, far too much for tables of this
            // size. The size check above still reports numbers.
            EXPECT_TRUE(Written == Case.Bytes);
        }
    }
}
} // namespace
} // namespace kolvanta
