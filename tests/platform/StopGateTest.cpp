// The gate between the writer of the run's output and a stop: no write
// enters once a stop has begun, a stop during a write is left to its
// writer, and the line end a stop cuts at is the last one a writer left.
#include "platform/StopGate.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kolvanta::platform {
namespace {
enum class TOp { Enter, Leave, Stop };

struct TStep {
    TOp Op;
    std::uint64_t LinesEnd = 0;
    // For Enter and Leave: whether it returns true; for Stop: what it may do.
    bool Goes = true;
    TStopStart Start = TStopStart::CutNow;
};

struct TCase {
    std::string Name;
    std::vector<TStep> Steps;
    std::uint64_t LinesEndAfter;
};

TEST(StopGate, AStopCutsOnlyWhereNoWriteCanLandAfter) {
    const TCase Cases[] = {
        {"a stop before any write knows no line end",
         {{TOp::Stop, 0, true, TStopStart::CutNow}},
         UnknownLinesEnd},
        {"a stop between writes cuts after the last one",
         {{TOp::Enter, 0},
          {TOp::Leave, 700},
          {TOp::Enter, 700},
          {TOp::Leave, 1400},
          {TOp::Stop, 0, true, TStopStart::CutNow}},
         1400},
        {"a write that ends inside a line keeps the line end before it",
         {{TOp::Enter, 0}, {TOp::Leave, 700}, {TOp::Enter, 700}, {TOp::Leave, 700}, {TOp::Stop}},
         700},
        {"a stop during a write leaves the cut to its writer",
         {{TOp::Enter, 700},
          {TOp::Stop, 0, true, TStopStart::WriterCuts},
          {TOp::Leave, 1400, false}},
         1400},
        {"no write enters after a stop", {{TOp::Stop}, {TOp::Enter, 0, false}}, UnknownLinesEnd},
        {"no write enters after a stop its writer finishes",
         {{TOp::Enter, 0},
          {TOp::Stop, 0, true, TStopStart::WriterCuts},
          {TOp::Leave, 700, false},
          {TOp::Enter, 700, false}},
         700},
        {"a second stop leaves it to the first",
         {{TOp::Stop}, {TOp::Stop, 0, true, TStopStart::BegunBefore}},
         UnknownLinesEnd},
        {"a second stop during a write leaves it to the first",
         {{TOp::Enter, 0},
          {TOp::Stop, 0, true, TStopStart::WriterCuts},
          {TOp::Stop, 0, true, TStopStart::BegunBefore},
          {TOp::Leave, 700, false}},
         700},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TStopGate Gate;
        for (std::size_t Index = 0; Index < Case.Steps.size(); ++Index) {
            SCOPED_TRACE(testing::Message() << "step " << Index);
            const TStep& Step = Case.Steps[Index];
            switch (Step.Op) {
            case TOp::Enter:
                EXPECT_EQ(EnterWrite(Gate, Step.LinesEnd), Step.Goes);
                break;
            case TOp::Leave:
                EXPECT_EQ(LeaveWrite(Gate, Step.LinesEnd), Step.Goes);
                EXPECT_FALSE(WriteUnderWay(Gate));
                break;
            case TOp::Stop:
                EXPECT_EQ(BeginStop(Gate), Step.Start);
                break;
            }
        }
        EXPECT_EQ(LinesEndOf(Gate), Case.LinesEndAfter);
    }
}

// Writers taking turns on several threads and a stop from another: the
// stop never finds a write under way and cuts itself, nor leaves the cut
// to a writer that is not writing; the line end it cuts at is one a writer
// left, and nothing enters after it.
TEST(StopGate, HoldsAcrossThreads) {
    constexpr int Writers = 4;
    constexpr std::uint64_t Line = 10;
    for (int Round = 0; Round < 50; ++Round) {
        TStopGate Gate;
        std::atomic<std::uint64_t> Turn{0};
        std::atomic<int> EnteredAfterStop{0};
        std::atomic<bool> Stopped{false};
        std::atomic<int> CutsByWriters{0};
        std::vector<std::thread> Threads;
        for (int Writer = 0; Writer < Writers; ++Writer) {
            Threads.emplace_back([&, Writer] {
                for (std::uint64_t Chunk = static_cast<std::uint64_t>(Writer); Chunk < 4000;
                     Chunk += Writers) {
                    while (Turn.load() != Chunk) {
                        if (Stopped.load() && Turn.load() != Chunk) {
                            return;
                        }
                        std::this_thread::yield();
                    }
                    const bool StopSeen = Stopped.load();
                    if (!EnterWrite(Gate, Chunk * Line)) {
                        Turn.store(~std::uint64_t{0});
                        return;
                    }
                    if (StopSeen) {
                        ++EnteredAfterStop;
                    }
                    if (!LeaveWrite(Gate, (Chunk + 1) * Line)) {
                        ++CutsByWriters;
                        Turn.store(~std::uint64_t{0});
                        return;
                    }
                    Turn.store(Chunk + 1);
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::microseconds(Round * 20));
        const TStopStart Start = BeginStop(Gate);
        Stopped.store(true);
        for (std::thread& Thread : Threads) {
            Thread.join();
        }
        EXPECT_EQ(EnteredAfterStop.load(), 0);
        EXPECT_EQ(CutsByWriters.load(), Start == TStopStart::WriterCuts ? 1 : 0);
        const std::uint64_t End = LinesEndOf(Gate);
        EXPECT_TRUE(End == UnknownLinesEnd || End % Line == 0) << End;
        EXPECT_FALSE(EnterWrite(Gate, End));
    }
}
} // namespace
} // namespace kolvanta::platform
