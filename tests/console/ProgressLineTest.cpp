#include "console/ProgressLine.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kolvanta {
namespace {
// The line on a terminal Columns wide; 0, a width not known, gives it whole.
std::string Format(const TProgressView& View, std::size_t Columns = 0) {
    char Line[128];
    const std::size_t Length = FormatProgress(View, Columns, Line, sizeof Line);
    return std::string(Line, Length);
}

TEST(FormatProgress, ShowsShareBytesRateElapsedAndLeft) {
    struct TCase {
        TProgressView View;
        std::string_view Line;
    };
    const TCase Cases[] = {
        {{1200000000, 2800000000, 4000, 4000},
         "42 %  1.2 of 2.8 GB  300.0 MB/s  0:00:04 elapsed  0:00:06 left"},
        // Nothing done yet leaves the time left open.
        {{0, 2900000000, 1000, 1000}, "0 %  0.0 of 2.9 GB  0 B/s  0:00:01 elapsed  -:--:-- left"},
        // Tenths and percent are cut, not rounded, so nothing reads as done
        // too early; the time left is rounded up, so 0:00:00 means done.
        {{999, 1000, 1500, 1500}, "99 %  0.9 of 1.0 kB  666 B/s  0:00:01 elapsed  0:00:01 left"},
        {{500, 999, 2000, 2000}, "50 %  500 of 999 B  250 B/s  0:00:02 elapsed  0:00:02 left"},
        {{1000000, 1000000, 2000, 2000},
         "100 %  1.0 of 1.0 MB  500.0 kB/s  0:00:02 elapsed  0:00:00 left"},
        // Hours and minutes; the rate counts from when the size became
        // known, after an input of unknown size had been read.
        {{3000000000, 4000000000, 3725000, 600000},
         "75 %  3.0 of 4.0 GB  5.0 MB/s  1:02:05 elapsed  0:03:20 left"},
        {{1, 2, 1000, 0}, "50 %  1 of 2 B  - MB/s  0:00:01 elapsed  -:--:-- left"},
        // A size that is not known shows the bytes read alone; a slow
        // pipe's rate comes in a smaller unit.
        {{1700, 0, 1000, 1000}, "1.7 kB read  1.7 kB/s  0:00:01 elapsed"},
        {{0, 0, 1000, 1000}, "0 B read  0 B/s  0:00:01 elapsed"},
        {{12345678, 0, 3000, 3000}, "12.3 MB read  4.1 MB/s  0:00:03 elapsed"},
        {{5500000000000, 0, 100000, 100000}, "5.5 TB read  55000.0 MB/s  0:01:40 elapsed"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Line);
        EXPECT_EQ(Format(Case.View), Case.Line);
    }
}

TEST(FormatProgress, KeepsWithinTheRoomGiven) {
    char Line[12];
    const std::size_t Length =
        FormatProgress({1200000000, 2800000000, 4000, 4000}, 0, Line, sizeof Line);
    EXPECT_EQ(std::string_view(Line, Length), "42 %  1.2 o");
    // The largest numbers still fit the line the program draws.
    char Wide[128];
    const std::size_t WideLength =
        FormatProgress({UINT64_MAX - 1, UINT64_MAX, UINT64_MAX, 1}, 0, Wide, sizeof Wide);
    EXPECT_LT(WideLength, sizeof Wide - 1);
}

TEST(FormatProgress, LeavesOutFieldsFromTheRightToFitTheTerminal) {
    struct TCase {
        TProgressView View;
        std::size_t Columns;
        std::string_view Line;
    };
    const TProgressView Share = {1200000000, 2800000000, 4000, 4000};
    const TProgressView Read = {12345678, 0, 3000, 3000};
    // A line takes one column less than the terminal has, so that the
    // cursor after it never wraps; too narrow for the first field, nothing.
    const TCase Cases[] = {
        {Share, 80, "42 %  1.2 of 2.8 GB  300.0 MB/s  0:00:04 elapsed  0:00:06 left"},
        {Share, 63, "42 %  1.2 of 2.8 GB  300.0 MB/s  0:00:04 elapsed  0:00:06 left"},
        {Share, 62, "42 %  1.2 of 2.8 GB  300.0 MB/s  0:00:04 elapsed"},
        {Share, 40, "42 %  1.2 of 2.8 GB  300.0 MB/s"},
        {Share, 30, "42 %  1.2 of 2.8 GB"},
        {Share, 10, "42 %"},
        {Share, 5, "42 %"},
        {Share, 4, ""},
        {Share, 1, ""},
        {Share, 0, "42 %  1.2 of 2.8 GB  300.0 MB/s  0:00:04 elapsed  0:00:06 left"},
        {Read, 40, "12.3 MB read  4.1 MB/s  0:00:03 elapsed"},
        {Read, 39, "12.3 MB read  4.1 MB/s"},
        {Read, 13, "12.3 MB read"},
        {Read, 12, ""},
        {Read, 0, "12.3 MB read  4.1 MB/s  0:00:03 elapsed"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.Columns << " columns");
        EXPECT_EQ(Format(Case.View, Case.Columns), Case.Line);
    }
    // The room given still cuts a line that fits the terminal.
    char Line[12];
    const std::size_t Length = FormatProgress(Share, 40, Line, sizeof Line);
    EXPECT_EQ(std::string_view(Line, Length), "42 %  1.2 o");
}
} // namespace
} // namespace kolvanta
