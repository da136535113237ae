/*
 * Builds expected tables as text and compares them byte for byte with what the engine writes.
 * ExpectConversions puts a rule's input into one scratch input and converts it at one cut after
 * another, with traces that name the rule and the cut of a wrong result. Row adds the gaps and the
 * line break but no padding, which callers supply in their cells.
 */
#include "ConversionHarness.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace kolvanta::testing_support {
std::string Row(std::initializer_list<std::string_view> Cells) {
    std::string Line;
    for (const std::string_view Cell : Cells) {
        Line.append(Cell).append("  ");
    }
    return Line + "\r\n";
}

std::string Blanks(std::size_t Count) {
    return std::string(Count, ' ');
}

std::string Repeat(std::string_view Text, std::size_t Count) {
    std::string Result;
    for (std::size_t Index = 0; Index < Count; ++Index) {
        Result += Text;
    }
    return Result;
}

std::string Shown(const std::string& Bytes) {
    return Bytes.size() <= 400 ? DescribeBytes(Bytes)
                               : std::to_string(Bytes.size()) + " bytes, not shown";
}

void ExpectConversions(const TReading& Reading, std::initializer_list<TRule> Rules,
                       std::span<const TCut> Cuts) {
    for (const TRule& Rule : Rules) {
        SCOPED_TRACE(Rule.Name);
        const TScratchInput Input(Rule.Input);
        // A failed assertion returns from the function, so the rules after this one do not run.
        ASSERT_TRUE(Input.Ready());
        for (const TCut& Cut : Cuts) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << Cut.Chunk << ", window " << Cut.Window << ", buffer "
                         << Cut.Buffer << ", threads " << Cut.Threads);
            const TConverted Converted =
                ConvertCut(Input.Source(), Rule.Separator, Rule.SkipFirstLine, Cut,
                           TBlockStep::Chosen, Reading);
            EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
            EXPECT_FALSE(Converted.Outcome.OutOfMemory);
            EXPECT_EQ(Converted.Outcome.Records, Rule.Records);
            // Compared as a bool so that gtest does not print both tables; Shown gives just the
            // size of one beyond 400 bytes.
            EXPECT_TRUE(Converted.Output == Rule.Expected)
                << "output   " << Shown(Converted.Output) << "\nexpected " << Shown(Rule.Expected);
        }
    }
}
} // namespace kolvanta::testing_support
