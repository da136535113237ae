#include "textfile/ProgressLine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
std::string Format(TProgressPhase Phase, std::uint64_t Done, std::uint64_t Total) {
    char Line[96];
    const std::size_t Length = FormatProgress(Phase, Done, Total, Line, sizeof Line);
    return std::string(Line, Length);
}

TEST(FormatProgress, ShowsPhaseShareAndBytesInTheUnitOfTheLargerNumber) {
    constexpr auto Reading = TProgressPhase::Reading;
    constexpr auto Writing = TProgressPhase::Writing;
    struct TCase {
        TProgressPhase Phase;
        std::uint64_t Done;
        std::uint64_t Total;
        std::string_view Line;
    };
    const TCase Cases[] = {
        {Reading, 1200000000, 2800000000, "reading 42 %  1.2 of 2.8 GB"},
        {Writing, 0, 2900000000, "writing 0 %  0.0 of 2.9 GB"},
        // Tenths are cut, not rounded, so nothing reads as done too early.
        {Reading, 999, 1000, "reading 99 %  0.9 of 1.0 kB"},
        {Reading, 500, 999, "reading 50 %  500 of 999 B"},
        {Writing, 1000000, 1000000, "writing 100 %  1.0 of 1.0 MB"},
        // A file that grows while it is read stops at 100 %.
        {Reading, 3000, 2000, "reading 100 %  3.0 of 2.0 kB"},
        // A size that is not known shows the bytes done alone.
        {Reading, 0, 0, "reading 0 B"},
        {Reading, 1234567, 0, "reading 1.2 MB"},
        {Reading, 5500000000000, 0, "reading 5.5 TB"},
        {Reading, UINT64_MAX, 0, "reading 18446744.0 TB"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        EXPECT_EQ(Format(Case.Phase, Case.Done, Case.Total), Case.Line);
    }
}

TEST(FormatProgress, KeepsWithinTheRoomGiven) {
    char Line[12];
    const std::size_t Length =
        FormatProgress(TProgressPhase::Reading, 1200000000, 2800000000, Line, sizeof Line);
    EXPECT_EQ(std::string_view(Line, Length), "reading 42 ");
}
} // namespace
} // namespace kolvanta
