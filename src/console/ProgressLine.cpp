#include "console/ProgressLine.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kolvanta {
namespace {
// Room for the longest line: three numbers of twenty digits, two times and
// the words.
constexpr std::size_t LineCapacity = 128;
static_assert(LineCapacity <= platform::MostColumnsErasedOnInterrupt,
              "an interrupt must be able to erase the longest line");

// The status line belongs to the console, which lives as long as the
// process; so does what it knows about the job and its line.
struct TProgressState {
    // Whether StartProgress has decided, and what: the line is drawn only
    // when the run allows it and standard error is a terminal.
    bool Decided = false;
    bool Enabled = false;
    std::uint64_t StartTime = 0;
    // The rate counts from here: the start of the work, or the end of an
    // input of unknown size, once its size is known.
    std::uint64_t SizedTime = 0;
    // The input's size, or the bytes read so far of one whose size is not
    // known yet.
    std::uint64_t InputSize = 0;
    // Whether a measuring pass with a size was reported, and so stands for
    // its share of the job.
    bool Measured = false;
    // The most of the input the job has converted; it never goes back, not
    // even when the measuring pass starts over.
    std::uint64_t Converted = 0;
    std::uint64_t LastDraw = 0;
    // Bytes of the line now on the terminal; 0 when none is drawn.
    std::size_t DrawnLength = 0;
    // Whether the last drawing found the terminal too narrow for any field
    // and drew nothing; the next one still waits the time between two.
    bool TooNarrow = false;
};

TProgressState Progress;

void StartClock(std::uint64_t Now) {
    Progress.StartTime = Now;
    Progress.SizedTime = Now;
}

struct TUnit {
    std::uint64_t Size;
    const char* Name;
};

// The unit that the larger of the two numbers reads best in: decimal, as
// disks are sold.
TUnit PickUnit(std::uint64_t Bytes) {
    static constexpr TUnit Units[] = {
        {1000000000000, "TB"}, {1000000000, "GB"}, {1000000, "MB"}, {1000, "kB"}};
    for (const TUnit& Unit : Units) {
        if (Bytes >= Unit.Size) {
            return Unit;
        }
    }
    return {1, "B"};
}

// Bytes in the unit, with one decimal unless the unit is the byte. Tenths
// are cut, not rounded, so that nothing reads as done too early.
void FormatAmount(std::uint64_t Bytes, TUnit Unit, char* Out, std::size_t Capacity) {
    if (Unit.Size == 1) {
        std::snprintf(Out, Capacity, "%llu", static_cast<unsigned long long>(Bytes));
        return;
    }
    const std::uint64_t Tenths = Bytes / (Unit.Size / 10);
    std::snprintf(Out, Capacity, "%llu.%u", static_cast<unsigned long long>(Tenths / 10),
                  static_cast<unsigned>(Tenths % 10));
}

// Hours, minutes and seconds, as H:MM:SS.
void FormatDuration(std::uint64_t Seconds, char* Out, std::size_t Capacity) {
    std::snprintf(Out, Capacity, "%llu:%02u:%02u", static_cast<unsigned long long>(Seconds / 3600),
                  static_cast<unsigned>(Seconds / 60 % 60), static_cast<unsigned>(Seconds % 60));
}

// Megabytes a second with one decimal, the unit the program's speed is
// known in, however fast; a slow pipe's trickle in kilobytes or bytes a
// second, as 0.0 MB/s would tell nothing. "- MB/s" before any time has passed.
void FormatRate(std::uint64_t Bytes, std::uint64_t Milliseconds, char* Out, std::size_t Capacity) {
    if (Milliseconds == 0) {
        std::snprintf(Out, Capacity, "- MB/s");
        return;
    }
    const double PerSecond =
        static_cast<double>(Bytes) * 1000.0 / static_cast<double>(Milliseconds);
    if (PerSecond >= 1e6) {
        std::snprintf(Out, Capacity, "%.1f MB/s", PerSecond / 1e6);
    } else if (PerSecond >= 1e3) {
        std::snprintf(Out, Capacity, "%.1f kB/s", PerSecond / 1e3);
    } else {
        std::snprintf(Out, Capacity, "%.0f B/s", PerSecond);
    }
}

// What is left at the rate so far, in whole seconds rounded up, so that
// 0:00:00 means done; "-:--:--" while nothing is done to judge by.
void FormatLeft(const TProgressView& View, char* Out, std::size_t Capacity) {
    if (View.BytesDone >= View.BytesTotal) {
        FormatDuration(0, Out, Capacity);
    } else if (View.BytesDone == 0 || View.RateMilliseconds == 0) {
        std::snprintf(Out, Capacity, "-:--:--");
    } else {
        const double Left = static_cast<double>(View.RateMilliseconds) *
                            static_cast<double>(View.BytesTotal - View.BytesDone) /
                            static_cast<double>(View.BytesDone);
        FormatDuration(static_cast<std::uint64_t>(std::ceil(Left / 1000.0)), Out, Capacity);
    }
}

// The fields of a line, left to right, each without the two blanks that
// part them.
struct TProgressFields {
    static constexpr std::size_t Most = 5;
    static constexpr std::size_t Room = 80;
    char Text[Most][Room];
    std::size_t Count = 0;
};

char* AddField(TProgressFields& Fields) {
    return Fields.Text[Fields.Count++];
}

// The bytes read, the rate and the time, for an input whose size is not
// known; the share, the bytes, the rate, the time and the time left for the
// others.
void FormatFields(const TProgressView& View, TProgressFields& Fields) {
    constexpr std::size_t Room = TProgressFields::Room;
    const TUnit Unit = PickUnit(std::max(View.BytesDone, View.BytesTotal));
    char Done[32];
    FormatAmount(View.BytesDone, Unit, Done, sizeof Done);
    if (View.BytesTotal == 0) {
        std::snprintf(AddField(Fields), Room, "%s %s read", Done, Unit.Name);
    } else {
        const auto Percent = static_cast<unsigned>(
            View.BytesDone >= View.BytesTotal
                ? 100
                : static_cast<double>(View.BytesDone) / static_cast<double>(View.BytesTotal) * 100);
        std::snprintf(AddField(Fields), Room, "%u %%", Percent);
        char Total[32];
        FormatAmount(View.BytesTotal, Unit, Total, sizeof Total);
        std::snprintf(AddField(Fields), Room, "%s of %s %s", Done, Total, Unit.Name);
    }
    FormatRate(View.BytesDone, View.RateMilliseconds, AddField(Fields), Room);
    char Elapsed[32];
    FormatDuration(View.ElapsedMilliseconds / 1000, Elapsed, sizeof Elapsed);
    std::snprintf(AddField(Fields), Room, "%s elapsed", Elapsed);
    if (View.BytesTotal != 0) {
        char Left[32];
        FormatLeft(View, Left, sizeof Left);
        std::snprintf(AddField(Fields), Room, "%s left", Left);
    }
}

// The most columns a line may take on a terminal Columns wide: one less, so
// that the cursor after it stays on the line; no limit when the width is
// not known.
std::size_t UsableColumns(std::size_t Columns) {
    return Columns == 0 ? SIZE_MAX : Columns - 1;
}

// The part of the input the job has converted, both passes weighted.
std::uint64_t ConvertedBy(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal) {
    constexpr double WeightSum = MeasuringWeight + WritingWeight;
    const double Input = static_cast<double>(Progress.InputSize);
    // A file that grows while it is read may pass its size.
    const double Share = BytesDone >= BytesTotal
                             ? 1.0
                             : static_cast<double>(BytesDone) / static_cast<double>(BytesTotal);
    if (Phase == TProgressPhase::Reading) {
        return static_cast<std::uint64_t>(Input * Share * MeasuringWeight / WeightSum);
    }
    // The last block written makes the job whole, whatever the rounding.
    if (Share == 1.0) {
        return Progress.InputSize;
    }
    const double Before = Progress.Measured ? Input * MeasuringWeight / WeightSum : 0.0;
    return static_cast<std::uint64_t>(Before + (Input - Before) * Share);
}

// Takes in one report and tells what the line would show now.
TProgressView TakeReport(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal,
                         std::uint64_t Now) {
    TProgressView View;
    View.ElapsedMilliseconds = Now - Progress.StartTime;
    if (Phase == TProgressPhase::Reading && BytesTotal == 0) {
        Progress.InputSize = BytesDone;
        Progress.SizedTime = Now;
        View.BytesDone = BytesDone;
        View.RateMilliseconds = View.ElapsedMilliseconds;
        return View;
    }
    if (Phase == TProgressPhase::Reading) {
        Progress.InputSize = BytesTotal;
        Progress.Measured = true;
    } else if (Progress.InputSize == 0) {
        // A writing pass with no input reported before it shows its own
        // bytes.
        Progress.InputSize = BytesTotal;
    }
    Progress.Converted = std::max(Progress.Converted, ConvertedBy(Phase, BytesDone, BytesTotal));
    View.BytesDone = std::min(Progress.Converted, Progress.InputSize);
    View.BytesTotal = Progress.InputSize;
    View.RateMilliseconds = Now - Progress.SizedTime;
    return View;
}

void WriteToTerminal(const char* Bytes, std::size_t Size) {
    // A terminal that refuses the line gets no more of them; the run itself
    // goes on, as the line is only a courtesy.
    if (platform::WriteBlock(platform::StandardErrorHandle(), Bytes, Size) !=
        platform::TextResult::Ok) {
        Progress.Enabled = false;
    }
}

void DrawLine(const TProgressView& View) {
    const std::size_t Columns = platform::StandardErrorColumns();
    char Line[1 + LineCapacity];
    Line[0] = '\r';
    std::size_t Length = 1 + FormatProgress(View, Columns, Line + 1, LineCapacity);
    Progress.TooNarrow = Length == 1;
    if (Progress.TooNarrow) {
        // The line drawn before, on a wider terminal, goes.
        ClearProgress();
        return;
    }
    // A shorter line covers what is left of the longer one before it, as
    // far as a line may reach on the terminal as it is now.
    const std::size_t Covered = 1 + std::min(Progress.DrawnLength, UsableColumns(Columns));
    if (Length < Covered) {
        std::memset(Line + Length, ' ', Covered - Length);
        Length = Covered;
    }
    // Armed before the line goes out, so that an interrupt in the middle of
    // the write erases it too.
    platform::EraseOnInterrupt(Length - 1);
    WriteToTerminal(Line, Length);
    Progress.DrawnLength = Length - 1;
}
} // namespace

std::size_t FormatProgress(const TProgressView& View, std::size_t Columns, char* Out,
                           std::size_t Capacity) {
    if (Capacity == 0) {
        return 0;
    }
    TProgressFields Fields;
    FormatFields(View, Fields);
    const std::size_t Usable = UsableColumns(Columns);
    char Line[TProgressFields::Most * (2 + TProgressFields::Room)];
    std::size_t Length = 0;
    for (std::size_t Index = 0; Index < Fields.Count; ++Index) {
        const std::string_view Field = Fields.Text[Index];
        const std::size_t Gap = Index == 0 ? 0 : 2;
        if (Gap + Field.size() > Usable - Length) {
            break;
        }
        std::memcpy(Line + Length, "  ", Gap);
        std::memcpy(Line + Length + Gap, Field.data(), Field.size());
        Length += Gap + Field.size();
    }
    // Within the room given, what fits of it.
    const std::size_t Kept = std::min(Length, Capacity - 1);
    std::memcpy(Out, Line, Kept);
    Out[Kept] = '\0';
    return Kept;
}

void StartProgress(bool Allowed) {
    if (!Progress.Decided) {
        Progress.Decided = true;
        Progress.Enabled = Allowed && platform::StandardErrorIsTerminal();
    }
    if (Progress.Enabled) {
        StartClock(platform::MonotonicMilliseconds());
    }
}

void ShowProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal) {
    // Enabled only by StartProgress, which started the clock.
    if (!Progress.Enabled) {
        return;
    }
    // One look at the clock a call: a call comes once a block of a quarter
    // megabyte or so, and the look costs some tens of nanoseconds.
    const std::uint64_t Now = platform::MonotonicMilliseconds();
    const TProgressView View = TakeReport(Phase, BytesDone, BytesTotal, Now);
    if (View.ElapsedMilliseconds < ProgressDelayMilliseconds ||
        ((Progress.DrawnLength > 0 || Progress.TooNarrow) &&
         Now - Progress.LastDraw < ProgressRedrawMilliseconds)) {
        return;
    }
    Progress.LastDraw = Now;
    DrawLine(View);
}

void ClearProgress() {
    if (Progress.DrawnLength == 0) {
        return;
    }
    char Erase[2 + LineCapacity];
    // A terminal made narrower since the drawing gets no blanks past its
    // last usable column, which would wrap onto a row of their own.
    const std::size_t Blanks = std::min(
        {Progress.DrawnLength, LineCapacity, UsableColumns(platform::StandardErrorColumns())});
    Erase[0] = '\r';
    std::memset(Erase + 1, ' ', Blanks);
    Erase[1 + Blanks] = '\r';
    Progress.DrawnLength = 0;
    WriteToTerminal(Erase, 2 + Blanks);
    // Only now: an interrupt before the erasing was written erases too.
    platform::EraseOnInterrupt(0);
}
} // namespace kolvanta
