#include "output/ColumnAnalysis.h"

#include "TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::StoreRecords;
using testing_support::TRecords;

struct TColumn {
    std::int64_t Width;
    char FieldType;
    bool operator==(const TColumn&) const = default;
};

void PrintTo(const TColumn& Column, std::ostream* Out) {
    *Out << "(" << Column.Width << ", " << Column.FieldType << ")";
}

std::vector<TColumn> AnalyseRecords(const TRecords& Records) {
    TAllFields Table;
    StoreRecords(Table, Records);
    // Left over from elsewhere: the analysis must start from scratch.
    TFieldDescriptions Descriptions(7, TFieldDescription{99, 'N'});
    AnalyseColumns(Table, Descriptions);
    std::vector<TColumn> Columns;
    for (const TFieldDescription& Description : Descriptions) {
        Columns.push_back({Description.Width, Description.FieldType});
    }
    return Columns;
}

TEST(AnalyseColumns, MeasuresAndTypesEveryColumn) {
    const std::string Digits300(300, '7');
    struct TCase {
        const char* Name;
        TRecords Records;
        std::vector<TColumn> Columns;
    };
    const TCase Cases[] = {
        {"no record", {}, {}},
        {"header over numbers", {{"Qty"}, {"1250"}, {"7"}}, {{4, 'N'}}},
        {"one integer suffices", {{"abc"}, {"12"}, {"x"}}, {{3, 'N'}}},
        {"decimals are text", {{"1.5"}, {"2.25"}}, {{4, 'S'}}},
        {"signs alone are text", {{"-"}, {"+"}}, {{1, 'S'}}},
        {"hexadecimal", {{"XF"}}, {{2, 'N'}}},
        {"a value of 300 digits", {{Digits300}, {"abc"}}, {{300, 'S'}}},
        {"widths count bytes", {{"Z\xC3\xBCrich"}}, {{7, 'S'}}},
        {"an all-empty column", {{"a", "", "1"}, {"bb", "", "22"}}, {{2, 'S'}, {0, 'S'}, {2, 'N'}}},
        {"empty values neither widen nor type", {{"", "x"}, {"5", ""}}, {{1, 'N'}, {1, 'S'}}},
        // Shorter records read as empty in their missing places.
        {"ragged, the last record shortest",
         {{"a", "bb", "ccc"}, {"d", "e", "ffff"}, {"g", "h"}},
         {{1, 'S'}, {2, 'S'}, {4, 'S'}}},
        {"ragged, numbers only in the longest record",
         {{"x"}, {"1", "22", "333"}, {"yy", "z"}},
         {{2, 'N'}, {2, 'N'}, {3, 'N'}}},
        {"ragged, the first record shortest", {{"Name"}, {"Ann", "31"}}, {{4, 'S'}, {2, 'N'}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(AnalyseRecords(Case.Records), Case.Columns);
    }
}
} // namespace
} // namespace kolvanta
