#include "table/TableModel.h"

#include "TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::CollectRecords;
using testing_support::StoreRecords;
using testing_support::TRecords;

// Every byte value, repeated to the size asked, so that a value's bytes
// cannot be mistaken for the lengths stored around it.
std::string MakeValue(std::size_t Size) {
    std::string Value(Size, ' ');
    for (std::size_t Index = 0; Index < Size; ++Index) {
        Value[Index] = static_cast<char>((Index * 7 + 3) % 256);
    }
    return Value;
}

// Only the sizes of a failing table are shown; its bytes would drown the log.
std::string DescribeSizes(const TRecords& Records) {
    std::string Description;
    for (const std::vector<std::string>& Record : Records) {
        Description += "(";
        for (const std::string& Value : Record) {
            Description += std::to_string(Value.size()) + " ";
        }
        Description += ") ";
    }
    return Description;
}

TEST(StoreRecord, GivesBackEveryRecordAsStored) {
    std::vector<std::string> ManyValues;
    for (int Index = 0; Index < 300; ++Index) {
        ManyValues.push_back(Index % 3 == 0 ? "" : std::to_string(Index));
    }
    // A record of one value takes 1 byte for the count, the length bytes
    // (4 at this size) and the value: this one fills a block to the last byte.
    const std::string FillsABlock = MakeValue(TableBlockSize - 5);
    struct TCase {
        const char* Name;
        TRecords Records;
        std::size_t ColumnCount;
    };
    const TCase Cases[] = {
        {"no record", {}, 0},
        {"a long record, then a short one", {{"a", "b", "c"}, {"x"}}, 3},
        {"ragged records", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8"}}, 3},
        {"the longest record in the middle", {{"a"}, {"b", "c", "d", "e"}, {"f", "g"}}, 4},
        {"empty values count", {{"", ""}, {""}}, 2},
        {"value lengths around the length-byte steps",
         {{MakeValue(0), MakeValue(1), MakeValue(127), MakeValue(128)},
          {MakeValue(16383), MakeValue(16384)},
          {MakeValue(2097151), MakeValue(2097152)}},
         4},
        {"more than 127 values in one record", {ManyValues, {"z"}}, 300},
        {"a record filling a block exactly", {{FillsABlock}, {"b"}}, 1},
        {"a record that leaves the rest of a block unused", {{"a"}, {FillsABlock}, {"b"}}, 1},
        {"a record larger than a block", {{"a"}, {MakeValue(TableBlockSize + 1), "x"}, {"b"}}, 2},
        {"records larger than a block in a row",
         {{MakeValue(TableBlockSize)}, {MakeValue(TableBlockSize * 2)}},
         1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TAllFields Table;
        StoreRecords(Table, Case.Records);
        EXPECT_EQ(Table.RowCount, static_cast<std::int64_t>(Case.Records.size()));
        EXPECT_EQ(Table.ColumnCount, Case.ColumnCount);
        const TRecords Stored = CollectRecords(Table);
        EXPECT_TRUE(Stored == Case.Records) << DescribeSizes(Stored);
    }
}

// Values are views into the line being split; the table keeps its own copy.
TEST(StoreRecord, KeepsItsOwnCopyOfTheValues) {
    TAllFields Table;
    std::string Line = "alpha;beta";
    TFields Current;
    Current.Values = {std::string_view(Line).substr(0, 5), std::string_view(Line).substr(6)};
    StoreRecord(Table, Current);
    Line.assign(Line.size(), '#');
    Current.Values = {std::string_view(Line).substr(0, 2)};
    StoreRecord(Table, Current);
    EXPECT_EQ(CollectRecords(Table), (TRecords{{"alpha", "beta"}, {"##"}}));
}
} // namespace
} // namespace kolvanta
