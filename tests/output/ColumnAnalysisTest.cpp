/*
 * Checks the width and type that AnalyseColumns finds for each column of a set of records.
 * AnalyseRecords stores the records, runs the analysis and reduces its descriptions to TColumn
 * values, which the test compares as whole lists, so that a wrong number of columns fails too.
 */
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

constexpr TFieldType Num = TFieldType::Numeric;
constexpr TFieldType Txt = TFieldType::Text;

struct TColumn {
    std::int64_t Width;
    TFieldType FieldType;
    bool operator==(const TColumn&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of TColumn.
// Without it a failure would show raw bytes.
void PrintTo(const TColumn& Column, std::ostream* Out) {
    *Out << "(" << Column.Width << ", " << (Column.FieldType == Num ? "numeric" : "text") << ")";
}

std::vector<TColumn> AnalyseRecords(const TRecords& Records) {
    TAllFields Table;
    StoreRecords(Table, Records);
    // Left over from elsewhere: the analysis must start from scratch.
    TFieldDescriptions Descriptions(7, TFieldDescription{99, Num});
    // The seven stale entries outnumber the columns of any case here, so one left in place would
    // show as an extra column or a width of 99.
    AnalyseColumns(Table, Descriptions);
    std::vector<TColumn> Columns;
    for (const TFieldDescription& Description : Descriptions) {
        Columns.push_back({Description.Width, Description.FieldType});
    }
    return Columns;
}

TEST(AnalyseColumns, MeasuresAndTypesEveryColumn) {
    // Made of digits throughout, yet its column is expected to be text: digits alone do not make a
    // value numeric.
    const std::string Digits300(300, '7');
    struct TCase {
        const char* Name;
        TRecords Records;
        std::vector<TColumn> Columns;
    };
    // Width is the longest value in bytes, and one integer anywhere makes the column numeric. So
    // "abc", "12" and "x" give width 3 and numeric, while the u with its two dots takes two bytes
    // and brings that name to 7.
    const TCase Cases[] = {
        {"no record", {}, {}},
        {"header over numbers", {{"Qty"}, {"1250"}, {"7"}}, {{4, Num}}},
        {"one integer suffices", {{"abc"}, {"12"}, {"x"}}, {{3, Num}}},
        {"decimals are text", {{"1.5"}, {"2.25"}}, {{4, Txt}}},
        {"signs alone are text", {{"-"}, {"+"}}, {{1, Txt}}},
        {"hexadecimal", {{"XF"}}, {{2, Num}}},
        {"a value of 300 digits", {{Digits300}, {"abc"}}, {{300, Txt}}},
        {"widths count bytes", {{"Z\xC3\xBCrich"}}, {{7, Txt}}},
        {"an all-empty column", {{"a", "", "1"}, {"bb", "", "22"}}, {{2, Txt}, {0, Txt}, {2, Num}}},
        {"empty values neither widen nor type", {{"", "x"}, {"5", ""}}, {{1, Num}, {1, Txt}}},
        // Shorter records read as empty in their missing places.
        {"ragged, the last record shortest",
         {{"a", "bb", "ccc"}, {"d", "e", "ffff"}, {"g", "h"}},
         {{1, Txt}, {2, Txt}, {4, Txt}}},
        {"ragged, numbers only in the longest record",
         {{"x"}, {"1", "22", "333"}, {"yy", "z"}},
         {{2, Num}, {2, Num}, {3, Num}}},
        {"ragged, the first record shortest", {{"Name"}, {"Ann", "31"}}, {{4, Txt}, {2, Num}}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(AnalyseRecords(Case.Records), Case.Columns);
    }
}
} // namespace
} // namespace kolvanta
