/*
 * Checks what ReadRecords makes of a whole input file, from raw bytes to stored rows. A table of
 * cases gives the bytes, the separator and whether the first line is left out; the fixture writes
 * the bytes to a scratch file, opens it as a stream and reads it into a new table. The count
 * handed back, the row count, the stored values and the state of the stream are then compared with
 * what the case expects.
 */
#include "table/RecordReader.h"

#include "TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
namespace fs = std::filesystem;
using testing_support::ByteOrderMark;
using testing_support::CollectRecords;
using testing_support::Ellipsis;
using testing_support::MakeScratchDir;
using testing_support::NarrowNbsp;
using testing_support::Nbsp;
using testing_support::TRecords;
using testing_support::WriteFileBytes;

// gtest builds a new fixture object for each test, so the directory belongs to one test alone. The
// cases inside a test share it, each writing its bytes to the same in.csv.
class ReadRecordsTest : public testing::Test {
  protected:
    void SetUp() override { Dir = MakeScratchDir("kolvanta-reader-"); }
    // Runs after a fatal assertion in the test body too, so a failing test still removes its
    // directory.
    void TearDown() override { fs::remove_all(Dir); }

    // What one reading leaves behind. It holds a stream buffer, so it lives
    // on the heap.
    struct TReading {
        TextStream InFile;
        TAllFields Table;
        // Counts the line left out as well, so it can be greater than the table's RowCount.
        std::int64_t RecordCount = 0;
    };

    // Reads Bytes as the input file into a fresh table.
    std::unique_ptr<TReading> ReadInput(const std::string& Bytes, char Separator,
                                        bool SkipFirstLine) {
        const fs::path Path = Dir / "in.csv";
        WriteFileBytes(Path, Bytes);
        auto Run = std::make_unique<TReading>();
        // A fatal ASSERT needs a function that returns void, so this one can only be an EXPECT.
        EXPECT_EQ(OpenForReading(Run->InFile, Path.string()), TextResult::Ok);
        ReadRecords(Run->InFile, Separator, SkipFirstLine, Run->Table, Run->RecordCount);
        return Run;
    }

    fs::path Dir;
};

TEST_F(ReadRecordsTest, StoresEveryNonEmptyLine) {
    // Ten bytes more than BufferSize, so that this one value can't fit in a single block.
    const std::string Big = std::string(BufferSize + 10, 'w');
    struct TCase {
        const char* Name;
        std::string Bytes;
        char Separator;
        bool SkipFirstLine;
        // With the first line left out, "\nName;Age\nAnn;31\n" gives 2 here but only one entry in
        // Records: the empty line counts for nothing, the header is counted but not stored.
        std::int64_t RecordCount;
        TRecords Records;
    };
    // Blanks go before the line is cut: "a; " becomes "a;", whose last separator adds no value,
    // leaving just "a". An ellipsis or a no-break space is a blank, a narrow no-break space is not
    // and stays in its value.
    const TCase Cases[] = {
        {"empty file", "", ';', false, 0, {}},
        {"one line", "a;b", ';', false, 1, {{"a", "b"}}},
        {"blank lines between records",
         "a\r\n\r\n   \r\n\t\n" + Nbsp + "\n" + ByteOrderMark + "\n\x01\x7F\nb\n\n",
         ';',
         false,
         2,
         {{"a"}, {"b"}}},
        {"only blank lines", " \r\n\t\r\n" + Nbsp + Ellipsis, ';', false, 0, {}},
        {"first line left out", "\nName;Age\nAnn;31\n", ';', true, 2, {{"Ann", "31"}}},
        {"only line left out", "\n  \n\nx\n\n", ';', true, 1, {}},
        {"first line kept without -N",
         "Name;Age\nAnn;31\n",
         ';',
         false,
         2,
         {{"Name", "Age"}, {"Ann", "31"}}},
        {"byte-order mark before the first line",
         ByteOrderMark + "Name;Age\r\n",
         ';',
         false,
         1,
         {{"Name", "Age"}}},
        {"byte-order mark left out with the first line",
         ByteOrderMark + "Name\r\nAnn\r\n",
         ';',
         true,
         2,
         {{"Ann"}}},
        {"separator followed by blanks only", "a; ", ';', false, 1, {{"a"}}},
        {"blanks around values", "  a ; b  ", ';', false, 1, {{"a", "b"}}},
        {"ellipsis",
         "Wait" + Ellipsis + ";1\n" + Ellipsis + Ellipsis,
         ';',
         false,
         1,
         {{"Wait", "1"}}},
        {"no-break space at the start", Nbsp + "a;b", ';', false, 1, {{"a", "b"}}},
        {"narrow no-break space at the start",
         NarrowNbsp + " a;b",
         ';',
         false,
         1,
         {{NarrowNbsp + " a", "b"}}},
        {"every kind of line end",
         "a;1\rb;2\r\nc;3\nd;4",
         ';',
         false,
         4,
         {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        {"Ctrl-Z ends the input", "a;1\nb\x1A\nc;3", ';', false, 2, {{"a", "1"}, {"b"}}},
        {"records keep their own values", "a;b;c\nx\n", ';', false, 2, {{"a", "b", "c"}, {"x"}}},
        {"values all empty", ";;\n", ';', false, 1, {{"", ""}}},
        {"line longer than a block", "k;" + Big + "\r\nz", ';', false, 2, {{"k", Big}, {"z"}}},
        {"other separator", "1,5;2", ',', false, 1, {{"1", "5;2"}}},
        // A blank separator opening a line keeps the empty first value it
        // announces; at the end it is trimmed as a blank.
        {"tab opening a line", "\tBergen\t7\n", '\t', false, 1, {{"", "Bergen", "7"}}},
        {"blanks in front of an opening tab",
         " \tBergen\t7\t\n",
         '\t',
         false,
         1,
         {{"", "Bergen", "7"}}},
        {"tabs inside a line", "Oslo\t\t3\n", '\t', false, 1, {{"Oslo", "", "3"}}},
        {"tabs only", "\t\t\n \t \n", '\t', false, 0, {}},
        {"tab line left out", "\tName\tAge\n\tAnn\t31\n", '\t', true, 2, {{"", "Ann", "31"}}},
    };
    for (const TCase& Case : Cases) {
        // All cases fail at the same few lines, those in ReadInput included, so the name is what
        // tells them apart.
        SCOPED_TRACE(Case.Name);
        const auto Run = ReadInput(Case.Bytes, Case.Separator, Case.SkipFirstLine);
        EXPECT_EQ(Run->RecordCount, Case.RecordCount);
        // The size is cast because RowCount is compared as a signed number.
        EXPECT_EQ(Run->Table.RowCount, static_cast<std::int64_t>(Case.Records.size()));
        EXPECT_EQ(CollectRecords(Run->Table), Case.Records);
        EXPECT_EQ(Run->InFile.Mode, TStreamMode::Closed); // closed at its end
    }
}
} // namespace
} // namespace kolvanta
