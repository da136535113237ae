// A generated input of a few hundred kilobytes, ragged, with blanks, quotes
// and every line end, and a plain model of the table its values give: the
// conversion in small chunks on several threads gives that table, and the
// same bytes as on one thread.
#include "ConversionHarness.h"
#include "ScratchInput.h"
#include "TestSupport.h"
#include "convert/TableConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::Blanks;
using testing_support::ByteOrderMark;
using testing_support::ConvertCut;
using testing_support::Ellipsis;
using testing_support::Nbsp;
using testing_support::TCut;
using testing_support::TScratchInput;

struct TGenerated {
    std::string Input;
    // The values of each record as they come out of the cutting.
    std::vector<std::vector<std::string>> Records;
    // Where each record's line starts in the input.
    std::vector<std::size_t> Starts;
};

TGenerated GenerateInput(std::uint32_t Seed, std::size_t RecordCount) {
    std::mt19937 Random(Seed);
    const auto Pick = [&](std::size_t Count) { return static_cast<std::size_t>(Random() % Count); };
    // Never 'x' or 'X', which could begin a hexadecimal number.
    const std::string Letters = "abcdefghijklmnopqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWYZ";
    const std::string Edges[] = {"", "", "", " ", "\t", Nbsp, Ellipsis, ByteOrderMark, "  \t "};
    const std::string LineEnds[] = {"\n", "\r\n", "\r"};
    TGenerated Generated;
    for (std::size_t Record = 0; Record < RecordCount; ++Record) {
        if (Pick(20) == 0) {
            Generated.Input += Edges[Pick(9)] + LineEnds[Pick(3)];
        }
        const std::size_t Count = 1 + Pick(6);
        Generated.Starts.push_back(Generated.Input.size());
        std::vector<std::string>& Values = Generated.Records.emplace_back();
        std::string Line;
        for (std::size_t Column = 0; Column < Count; ++Column) {
            std::string Value;
            std::string Written;
            // Even columns hold text, odd ones numbers; the last value of a
            // record is never empty, so that the record keeps its count.
            const bool Empty = Column + 1 < Count && Pick(8) == 0;
            if (Empty) {
            } else if (Column % 2 == 1) {
                const std::size_t Digits = 1 + Pick(9);
                for (std::size_t Index = 0; Index < Digits; ++Index) {
                    Value += static_cast<char>('0' + Pick(10));
                }
                Written = Value;
            } else {
                const std::size_t Size = Pick(200) == 0 ? 500 + Pick(1000) : 1 + Pick(12);
                for (std::size_t Index = 0; Index < Size; ++Index) {
                    Value += Pick(30) == 0 ? std::string("\xC3\xBC")
                                           : std::string(1, Letters[Pick(Letters.size())]);
                }
                Written = Value;
                if (Pick(4) == 0) {
                    // A quote inside is doubled in the input.
                    Value.insert(Value.size() / 2, "\"");
                    Written = "\"";
                    for (const char Byte : Value) {
                        Written += Byte == '"' ? std::string("\"\"") : std::string(1, Byte);
                    }
                    Written += "\"";
                }
            }
            if (Column > 0) {
                Line += ";";
            }
            Line += Edges[Pick(9)] + Written + Edges[Pick(9)];
            Values.push_back(Value);
        }
        Generated.Input += Line + LineEnds[Pick(3)];
    }
    return Generated;
}

// The table of the records from First on: every column as wide as its
// longest value, the odd columns numeric.
std::string LayOutRecords(const std::vector<std::vector<std::string>>& Records, std::size_t First) {
    std::vector<std::size_t> Widths;
    for (std::size_t Record = First; Record < Records.size(); ++Record) {
        const std::vector<std::string>& Values = Records[Record];
        if (Widths.size() < Values.size()) {
            Widths.resize(Values.size(), 0);
        }
        for (std::size_t Column = 0; Column < Values.size(); ++Column) {
            Widths[Column] = std::max(Widths[Column], Values[Column].size());
        }
    }
    std::string Table;
    for (std::size_t Record = First; Record < Records.size(); ++Record) {
        const std::vector<std::string>& Values = Records[Record];
        for (std::size_t Column = 0; Column < Widths.size(); ++Column) {
            const std::string Value = Column < Values.size() ? Values[Column] : std::string();
            const std::string Fill = Blanks(Widths[Column] - Value.size());
            Table += Column % 2 == 1 ? Fill + Value : Value + Fill;
            Table += "  ";
        }
        Table += "\r\n";
    }
    return Table;
}

TEST(ConvertSource, LargeInputInSmallChunksOnSeveralThreads) {
    const TGenerated Generated = GenerateInput(15, 6000);
    ASSERT_GT(Generated.Input.size(), std::size_t{200} << 10);
    ASSERT_LT(Generated.Input.size(), std::size_t{600} << 10);
    // The same input with a Ctrl-Z where record 4000 starts: nothing from
    // there on is read.
    const std::size_t Kept = 4000;
    const std::string Stopped = Generated.Input.substr(0, Generated.Starts[Kept]) + "\x1A" +
                                Generated.Input.substr(Generated.Starts[Kept]);
    const std::vector<std::vector<std::string>> KeptRecords(Generated.Records.begin(),
                                                            Generated.Records.begin() + Kept);
    const TCut Cuts[] = {
        {DefaultChunkSize, DefaultChunkSize + WindowSlack, DefaultOutputBuffer, 1},
        {4096, 4096 + 64, 1000, 4},
        {777, 300, 333, 3},
        {65536, 65536 + WindowSlack, 4096, 2},
        // Eight threads measure; at most the writing cap write, in the same
        // chunks.
        {4096, 4096 + 64, 1000, 8, true},
    };
    struct TVariant {
        const char* Name;
        const std::string& Input;
        const std::vector<std::vector<std::string>>& Records;
        bool Skip;
    };
    const TVariant Variants[] = {
        {"every line", Generated.Input, Generated.Records, false},
        {"first line left out", Generated.Input, Generated.Records, true},
        {"Ctrl-Z", Stopped, KeptRecords, false},
    };
    for (const TVariant& Variant : Variants) {
        SCOPED_TRACE(Variant.Name);
        const std::string Expected = LayOutRecords(Variant.Records, Variant.Skip ? 1 : 0);
        const TScratchInput Input(Variant.Input);
        ASSERT_TRUE(Input.Ready());
        std::string OneThread;
        for (const TCut& Cut : Cuts) {
            SCOPED_TRACE(testing::Message() << "chunk " << Cut.Chunk << ", threads " << Cut.Threads
                                            << (Cut.CappedWriters ? ", writers capped" : ""));
            const auto Converted = ConvertCut(Input.Source(), ';', Variant.Skip, Cut);
            EXPECT_EQ(Converted.Outcome.FailureCode, TextResult::Ok);
            EXPECT_EQ(Converted.Outcome.Records, Variant.Records.size());
            EXPECT_EQ(Converted.Output.size(), Expected.size());
            EXPECT_TRUE(Converted.Output == Expected);
            if (Cut.Threads == 1) {
                OneThread = Converted.Output;
            } else {
                EXPECT_TRUE(Converted.Output == OneThread) << "differs from one thread";
            }
        }
    }
}
} // namespace
} // namespace kolvanta
