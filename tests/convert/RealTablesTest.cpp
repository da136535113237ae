// Two real tables that no one here wrote, converted where the system has
// them (Debian's ieee-data and tzdata), skipped where it has not: the
// IEEE's oui.csv, whose organisation names include a few that are all
// digits, and tzdata's zone1970.tab, a tab-separated table under comment
// lines.
#include "ScratchInput.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::ConvertCut;
using testing_support::EngineCuts;
using testing_support::TScratchInput;

bool ReadFile(const char* Name, std::string& Bytes) {
    std::ifstream File(Name, std::ios::binary);
    if (!File) {
        return false;
    }
    Bytes.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
    return true;
}

std::vector<std::string> OutputLines(const std::string& Output) {
    std::vector<std::string> Lines;
    std::size_t From = 0;
    while (From < Output.size()) {
        const std::size_t End = Output.find("\r\n", From);
        Lines.push_back(Output.substr(From, End - From));
        From = End + 2;
    }
    return Lines;
}

TEST(RealTables, OuiOrganisationNamesStayLeftAlignedUnderEvery) {
    std::string Bytes;
    if (!ReadFile("/usr/share/ieee-data/oui.csv", Bytes)) {
        GTEST_SKIP() << "no /usr/share/ieee-data/oui.csv";
    }
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    const auto Converted = ConvertCut(Input.Source(), ',', false, EngineCuts[0], TBlockStep::Chosen,
                                      {.QuotedValues = true, .Numbers = TNumberRule::Every});
    ASSERT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
    const std::vector<std::string> Lines = OutputLines(Converted.Output);
    ASSERT_GT(Lines.size(), 1u);
    const std::size_t Assignment = Lines[0].find("Assignment");
    const std::size_t Organisation = Lines[0].find("Organization Name");
    ASSERT_NE(Organisation, std::string::npos);
    // Every assignment starts its cell, the all-digit ones too; a name
    // that is all digits starts its cell as every other name does.
    std::size_t DigitNames = 0;
    for (std::size_t Index = 1; Index < Lines.size(); ++Index) {
        const std::string& Line = Lines[Index];
        ASSERT_NE(Line[Assignment], ' ') << Line;
        const std::size_t NameEnd = Line.find(' ', Organisation);
        const std::string Name = Line.substr(Organisation, NameEnd - Organisation);
        if (!Name.empty() && std::all_of(Name.begin(), Name.end(),
                                         [](char Byte) { return Byte >= '0' && Byte <= '9'; })) {
            ++DigitNames;
        }
    }
    EXPECT_GT(DigitNames, 0u) << "no all-digit organisation name found at its cell's start";
}

TEST(RealTables, Zone1970TabUnderItsCommentLines) {
    std::string Bytes;
    if (!ReadFile("/usr/share/zoneinfo/zone1970.tab", Bytes)) {
        GTEST_SKIP() << "no /usr/share/zoneinfo/zone1970.tab";
    }
    // A plain model: the lines that are neither empty nor comments, and
    // the widest of their first fields.
    std::istringstream Text(Bytes);
    std::string Line;
    std::uint64_t Records = 0;
    std::size_t Widest = 0;
    while (std::getline(Text, Line)) {
        if (Line.empty() || Line[0] == '#') {
            continue;
        }
        ++Records;
        Widest = std::max(Widest, Line.find('\t'));
    }
    const TScratchInput Input(Bytes);
    ASSERT_TRUE(Input.Ready());
    for (const auto& Cut : EngineCuts) {
        const auto Converted =
            ConvertCut(Input.Source(), '\t', false, Cut, TBlockStep::Chosen, {.Comment = '#'});
        ASSERT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
        EXPECT_EQ(Converted.Outcome.Records, Records);
        const std::vector<std::string> Lines = OutputLines(Converted.Output);
        ASSERT_EQ(Lines.size(), Records);
        for (const std::string& Out : Lines) {
            ASSERT_NE(Out[0], '#');
            // The coordinates begin right after the widest code list.
            ASSERT_EQ(Out.substr(Widest, 2), "  ") << Out;
            ASSERT_TRUE(Out[Widest + 2] == '+' || Out[Widest + 2] == '-') << Out;
        }
    }
}
} // namespace
} // namespace kolvanta
