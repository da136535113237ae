#include "convert/ThreadCount.h"

#include "convert/ConversionSettings.h"

#include <gtest/gtest.h>

namespace kolvanta {
namespace {
// The default count: one thread for a small input, else the processors,
// at most the cap and one for every two chunks, and one on a machine that
// reports none.
TEST(ThreadsForProcessors, OnePerProcessorUpToTheCapAndOneForASmallInput) {
    struct TCase {
        std::uint64_t Size;
        unsigned Processors;
        unsigned Threads;
    };
    constexpr std::uint64_t Large = std::uint64_t{1} << 30;
    const TCase Cases[] = {
        {0, 16, 1},
        {SmallInput - 1, 16, 1},
        {SmallInput, 16, 2},
        {SmallInput, 1, 1},
        {2000000, 16, 3},
        {ThreadCap * ChunksPerThread * DefaultChunkSize - 1, 16, ThreadCap - 1},
        {ThreadCap * ChunksPerThread * DefaultChunkSize, 16, ThreadCap},
        {std::uint64_t{100} << 20, 2, 2},
        {Large, 2, 2},
        {Large, 1, 1},
        {Large, 0, 1},
        {Large, ThreadCap, ThreadCap},
        {Large, ThreadCap + 1, ThreadCap},
        {~std::uint64_t{0}, 64, ThreadCap},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message()
                     << Case.Size << " bytes, " << Case.Processors << " processors");
        EXPECT_EQ(ThreadsForProcessors(Case.Size, Case.Processors), Case.Threads);
    }
}

// The writing pass under the default count: at most the writing cap,
// never more than the pass has, never fewer than one.
TEST(WritingThreadCount, AtMostTheWritingCap) {
    struct TCase {
        unsigned Threads;
        unsigned Writers;
    };
    static_assert(WritingThreadCap < ThreadCap);
    const TCase Cases[] = {
        {0, 1},
        {1, 1},
        {2, 2},
        {WritingThreadCap, WritingThreadCap},
        {WritingThreadCap + 1, WritingThreadCap},
        {ThreadCap, WritingThreadCap},
        {32, WritingThreadCap},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Threads << " threads");
        EXPECT_EQ(WritingThreadCount(Case.Threads), Case.Writers);
    }
}
} // namespace
} // namespace kolvanta
