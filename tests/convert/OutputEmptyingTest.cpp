// Who empties the old output, and when: the run's moments reached in their
// order on a real file that holds an old table, and the first after which
// the file is empty.
#include "convert/OutputEmptying.h"

#include "TestFiles.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
using testing_support::TScratchDir;
using testing_support::WriteFileBytes;

struct TCase {
    std::string Name;
    bool ReadOnce;
    unsigned Threads;
    // The helpers the run's first threaded step started.
    std::size_t Helpers;
    // The run ends (a failure, a changed input) once the input is open.
    bool EndsFirst;
    TEmptyingMoment EmptiedAt;
};

// The moments a run reaches, in their order, and their helper counts.
std::vector<std::pair<TEmptyingMoment, std::size_t>> MomentsOf(const TCase& Case) {
    if (Case.EndsFirst) {
        return {{TEmptyingMoment::InputOpened, 0}, {TEmptyingMoment::Ending, 0}};
    }
    std::vector<std::pair<TEmptyingMoment, std::size_t>> Moments = {
        {TEmptyingMoment::InputOpened, 0}, {TEmptyingMoment::ThreadsChosen, 0}};
    if (Case.Helpers > 0) {
        Moments.emplace_back(TEmptyingMoment::HelperStarts, 0);
    }
    Moments.emplace_back(TEmptyingMoment::HelpersStarted, Case.Helpers);
    // The measuring pass after the step that finds the chunks' first lines.
    if (Case.Helpers > 0) {
        Moments.emplace_back(TEmptyingMoment::HelperStarts, 0);
    }
    Moments.emplace_back(TEmptyingMoment::HelpersStarted, Case.Helpers);
    Moments.emplace_back(TEmptyingMoment::Ending, 0);
    return Moments;
}

TEST(OutputEmptying, IsDueAtTheRunsFirstMomentThatAllowsIt) {
    const TCase Cases[] = {
        {"one thread: before the first step", false, 1, 0, false, TEmptyingMoment::ThreadsChosen},
        {"several: the first helper as it starts", false, 8, 7, false,
         TEmptyingMoment::HelperStarts},
        {"several, no helper started: the calling thread then", false, 8, 0, false,
         TEmptyingMoment::HelpersStarted},
        {"read once: before the copy", true, 8, 7, false, TEmptyingMoment::InputOpened},
        {"read once on one thread: before the copy", true, 1, 0, false,
         TEmptyingMoment::InputOpened},
        {"a run that ends first: at its end", false, 8, 7, true, TEmptyingMoment::Ending},
        {"a run read once that ends first: before the copy", true, 8, 7, true,
         TEmptyingMoment::InputOpened},
    };
#if defined(_WIN32)
    GTEST_SKIP() << "an output is emptied as it is opened there";
#endif
    const TScratchDir Scratch("kolvanta-emptying-");
    const std::filesystem::path Path = Scratch.Dir() / "out.txt";
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(WriteFileBytes(Path, std::string(10000, 'o')));
        platform::THandle Handle = platform::NoHandle;
        ASSERT_EQ(platform::OpenFileForReplacing(Path.string(), Handle), platform::TextResult::Ok);
        TOutputEmptying Emptying;
        ASSERT_EQ(PrepareEmptying(Emptying, Handle), platform::TextResult::Ok);
        Emptying.ReadOnce = Case.ReadOnce;
        std::optional<TEmptyingMoment> EmptiedAt;
        for (const auto& [Moment, Helpers] : MomentsOf(Case)) {
            if (Moment == TEmptyingMoment::ThreadsChosen) {
                Emptying.Threads = Case.Threads;
            }
            EXPECT_EQ(ReachEmptying(Emptying, Moment, Helpers), platform::TextResult::Ok);
            if (!EmptiedAt && std::filesystem::file_size(Path) == 0) {
                EmptiedAt = Moment;
            }
        }
        ASSERT_TRUE(EmptiedAt.has_value());
        EXPECT_EQ(static_cast<int>(*EmptiedAt), static_cast<int>(Case.EmptiedAt));
        ASSERT_EQ(platform::CloseFile(Handle), platform::TextResult::Ok);
    }
}

} // namespace
} // namespace kolvanta
