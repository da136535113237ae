#include "table/FieldSplitter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::Nbsp;

std::vector<std::string> SplitToValues(const std::string& Line, char Separator, TFields& Record) {
    SplitLine(Line, Separator, Record);
    return std::vector<std::string>(Record.Values.begin(), Record.Values.end());
}

TEST(SplitLine, CutsAtEverySeparatorAndTrimsEachValue) {
    struct TCase {
        std::string Line;
        char Separator;
        std::vector<std::string> Values;
    };
    const TCase Cases[] = {
        {"a;b;c", ';', {"a", "b", "c"}},
        {"a ; b ;c", ';', {"a", "b", "c"}},
        {"a;;b", ';', {"a", "", "b"}},
        {"a;b;", ';', {"a", "b"}}, // a separator at the end adds no value
        {"a;;", ';', {"a", ""}},
        {";", ';', {""}},
        {";;", ';', {"", ""}},
        {";a", ';', {"", "a"}},
        {"abc", ';', {"abc"}},
        {"a; ;b", ';', {"a", "", "b"}},
        {"Z\xC3\xBCrich;12", ';', {"Z\xC3\xBCrich", "12"}},
        {"\xE6\x9D\xB1\xE4\xBA\xAC;13", ';', {"\xE6\x9D\xB1\xE4\xBA\xAC", "13"}},
        {"New York;1", ';', {"New York", "1"}},
        {Nbsp + "a" + Nbsp + ";b", ';', {"a", "b"}},
        {"a;" + Nbsp + ";b", ';', {"a", "", "b"}},
        {"1,5;2", ',', {"1", "5;2"}},
        {"aXbxc", 'X', {"a", "bxc"}}, // letters separate in one case only
        {"a\t\tb", '\t', {"a", "", "b"}},
        {"a b  c", ' ', {"a", "b", "", "c"}},
        {std::string("a\0b", 3), ';', {std::string("a\0b", 3)}},
        // A byte of an 8-bit character set, inside and across whole words.
        {"Name\xA7Qty\xA7Sum", '\xA7', {"Name", "Qty", "Sum"}},
        {"abcdefghij\xA7klmnopqrstu\xA7v\xA7", '\xA7', {"abcdefghij", "klmnopqrstu", "v"}},
        {"\xE4\xA7\xFF\xA7\xA8", '\xA7', {"\xE4", "\xFF", "\xA8"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        TFields Record;
        EXPECT_EQ(SplitToValues(Case.Line, Case.Separator, Record), Case.Values);
    }
}

TEST(SplitLine, FreesValuesOfTheirFramingQuotes) {
    struct TCase {
        std::string Line;
        std::vector<std::string> Values;
    };
    const TCase Cases[] = {
        {"\"a\";b", {"a", "b"}},
        {" \"a\" ;b", {"a", "b"}}, // trimmed first, then freed
        {"\" a \"", {" a "}},      // blanks inside the quotes stay
        {"\"\"", {""}},            // two quotes: an empty value
        {"\"", {"\""}},            // one quote is too short to frame
        {"\"\"\"", {"\""}},        // the middle quote is a lone one and stays
        {"\"\"\"\"", {"\""}},      // a doubled quote inside becomes one
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\"\"a\"\"\"", {"\"a\""}},
        {"\"a\"b\"", {"a\"b"}},         // a lone quote inside stays as it is
        {"\"a\"\"\"\"b\"", {"a\"\"b"}}, // two doubled quotes
        {"a\"\"b", {"a\"\"b"}},         // not framed: unchanged
        {"\"a", {"\"a"}},
        {"a\"", {"a\""}},
        {"\"x;y\"", {"\"x", "y\""}}, // cutting never looks at quotes
        {"\"a\"\"b\";\"c\"\"d\";\"e\"\"f\"", {"a\"b", "c\"d", "e\"f"}},
        {"\"" + Nbsp + "\"", {Nbsp}}, // nothing inside is trimmed again
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        TFields Record;
        EXPECT_EQ(SplitToValues(Case.Line, ';', Record), Case.Values);
    }
}

// Values of every length from 0 to 17, so that each separator falls at
// every place of an eight-byte word, made of bytes that lie next to the
// separator or differ from it only in the high bit.
TEST(SplitLine, FindsTheSeparatorWhereverItFalls) {
    const std::string NearSeparator = "\xBB:<\xBA\xBC+";
    std::string Line;
    std::vector<std::string> Values;
    for (std::size_t Length = 0; Length <= 17; ++Length) {
        std::string Value;
        for (std::size_t Index = 0; Index < Length; ++Index) {
            Value += NearSeparator[(Length + Index) % NearSeparator.size()];
        }
        Line += Value + ";";
        Values.push_back(Value);
    }
    Line += "end";
    Values.push_back("end");
    TFields Record;
    EXPECT_EQ(SplitToValues(Line, ';', Record), Values);
}

// The current record is reused from line to line: a line never leaves
// values behind for the next one, and freed values of a later, longer line
// never move those of the same line.
TEST(SplitLine, StartsEveryLineAfresh) {
    std::string Long;
    std::vector<std::string> LongValues;
    for (int Index = 0; Index < 200; ++Index) {
        Long += "\"v\"\"" + std::to_string(Index) + "\";";
        LongValues.push_back("v\"" + std::to_string(Index));
    }
    struct TCase {
        std::string Line;
        std::vector<std::string> Values;
    };
    const TCase Cases[] = {
        {"\"a\"\"b\";c;d", {"a\"b", "c", "d"}},
        {"x", {"x"}},
        {Long, LongValues},
        {"\"q\"\"\"", {"q\""}},
        {";", {""}},
    };
    TFields Record;
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line.substr(0, 20));
        EXPECT_EQ(SplitToValues(Case.Line, ';', Record), Case.Values);
    }
}
} // namespace
} // namespace kolvanta
