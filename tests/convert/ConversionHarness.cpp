/*
 * Runs conversion cases over a grid of cuts and block steps and compares the failure code, the
 * memory flag, the record count and the output bytes with what each rule expects.
 * ExpectConversions writes a rule's input once, and on request a read-once copy of it, then hands
 * every pairing of cut and step to ExpectConverts, which converts through ConvertCut. A failed
 * setup ends the whole call, so later rules do not run; a wrong result is only recorded and the
 * grid goes on. Nested traces name the rule, cut, step and source of a failure.
 */
#include "ConversionHarness.h"

#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <span>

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

// Exactly 400 bytes are still shown; as an escape takes four characters, that is at most 1602 with
// the quotes.
std::string Shown(const std::string& Bytes) {
    return Bytes.size() <= 400 ? DescribeBytes(Bytes)
                               : std::to_string(Bytes.size()) + " bytes, not shown";
}

namespace {
constexpr TBlockStep ChosenStep[] = {TBlockStep::Chosen};
constexpr TBlockStep EveryStep[] = {TBlockStep::Baseline, TBlockStep::Avx2, TBlockStep::Avx512};

const char* StepName(TBlockStep Step) {
    switch (Step) {
    case TBlockStep::Baseline:
        return "baseline step";
    case TBlockStep::Avx2:
        return "AVX2 step";
    case TBlockStep::Avx512:
        return "AVX-512 step";
    case TBlockStep::Chosen:
        break;
    }
    return "chosen step";
}

void ExpectConverts(const TRule& Rule, const TByteSource& Source, const TCut& Cut, TBlockStep Step,
                    const TReading& Reading) {
    const TConverted Converted =
        ConvertCut(Source, Rule.Separator, Rule.SkipFirstLine, Cut, Step, Reading);
    EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
    EXPECT_FALSE(Converted.Outcome.OutOfMemory);
    EXPECT_EQ(Converted.Outcome.Records, Rule.Records);
    EXPECT_TRUE(Converted.Output == Rule.Expected)
        << "output   " << Shown(Converted.Output) << "\nexpected " << Shown(Rule.Expected);
}
} // namespace

void ExpectConversions(const TReading& Reading, std::initializer_list<TRule> Rules,
                       std::span<const TCut> Cuts, TRuns Runs) {
    // The arrays hold three steps and one, so they share no type; naming the span in one arm lets
    // the other convert to it.
    const std::span<const TBlockStep> Steps =
        Runs.EveryStep ? std::span<const TBlockStep>(EveryStep) : ChosenStep;
    for (const TRule& Rule : Rules) {
        SCOPED_TRACE(Rule.Name);
        const TScratchInput Input(Rule.Input);
        ASSERT_TRUE(Input.Ready());
        // Declared in this order so that the copy is destroyed before the directory its input.csv
        // lies in. Both live through all cuts and steps of one rule.
        std::optional<TScratchDir> Scratch;
        std::optional<TCopiedFile> ReadOnce;
        if (Runs.ReadOnce) {
            Scratch.emplace("kolvanta-read-once-");
            ReadOnce.emplace(Scratch->Dir() / "input.csv", Rule.Input);
            ASSERT_TRUE(ReadOnce->Written);
            ASSERT_EQ(ReadOnce->Opened, TextResult::Ok);
        }
        for (const TCut& Cut : Cuts) {
            SCOPED_TRACE(testing::Message()
                         << "chunk " << Cut.Chunk << ", window " << Cut.Window << ", buffer "
                         << Cut.Buffer << ", threads " << Cut.Threads);
            for (const TBlockStep Step : Steps) {
                SCOPED_TRACE(StepName(Step));
                ExpectConverts(Rule, Input.Source(), Cut, Step, Reading);
                if (ReadOnce) {
                    SCOPED_TRACE("the copy of an input read once");
                    ExpectConverts(Rule, ReadOnce->Source, Cut, Step, Reading);
                }
            }
        }
    }
}
} // namespace kolvanta::testing_support
