#include "textfile/ProgressLine.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kolvanta {
namespace {
// The clock is looked at after this many calls, or sooner once this many
// bytes have gone by, so that a caller may report every block.
constexpr unsigned CallsPerLook = 8;
constexpr std::uint64_t BytesPerLook = std::uint64_t{512} << 10;

// Room for the longest line: two numbers of twenty digits and the words.
constexpr std::size_t LineCapacity = 96;

// The status line belongs to the console, which lives as long as the
// process; so does what it knows about its line.
struct TProgressState {
    bool Decided = false;
    bool Enabled = false;
    bool Started = false;
    TProgressPhase Phase = TProgressPhase::Reading;
    std::uint64_t StartTime = 0;
    std::uint64_t LastDraw = 0;
    unsigned CallsSinceLook = 0;
    std::uint64_t BytesAtLook = 0;
    // Bytes of the line now on the terminal; 0 when none is drawn.
    std::size_t DrawnLength = 0;
};

TProgressState Progress;

bool IsTurnedOff() {
    const char* Setting = std::getenv("KOLVANTA_PROGRESS");
    return Setting != nullptr && std::strcmp(Setting, "0") == 0;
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

// Bytes in the unit, with one decimal unless the unit is the byte.
int FormatAmount(std::uint64_t Bytes, TUnit Unit, char* Out, std::size_t Capacity) {
    if (Unit.Size == 1) {
        return std::snprintf(Out, Capacity, "%llu", static_cast<unsigned long long>(Bytes));
    }
    const std::uint64_t Tenths = Bytes / (Unit.Size / 10);
    return std::snprintf(Out, Capacity, "%llu.%u", static_cast<unsigned long long>(Tenths / 10),
                         static_cast<unsigned>(Tenths % 10));
}

void WriteToTerminal(const char* Bytes, std::size_t Size) {
    // A terminal that refuses the line gets no more of them; the run itself
    // goes on, as the line is only a courtesy.
    if (platform::WriteBlock(platform::StandardErrorHandle(), Bytes, Size) !=
        platform::TextResult::Ok) {
        Progress.Enabled = false;
    }
}

void DrawLine(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal) {
    char Line[1 + LineCapacity];
    Line[0] = '\r';
    std::size_t Length = 1 + FormatProgress(Phase, BytesDone, BytesTotal, Line + 1, LineCapacity);
    // A shorter line covers what is left of the longer one before it.
    const std::size_t Covered = 1 + Progress.DrawnLength;
    if (Length < Covered) {
        std::memset(Line + Length, ' ', Covered - Length);
        Length = Covered;
    }
    WriteToTerminal(Line, Length);
    Progress.DrawnLength = Length - 1;
}
} // namespace

std::size_t FormatProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal,
                           char* Out, std::size_t Capacity) {
    const char* Verb = Phase == TProgressPhase::Reading ? "reading" : "writing";
    const TUnit Unit = PickUnit(std::max(BytesDone, BytesTotal));
    char Done[32];
    FormatAmount(BytesDone, Unit, Done, sizeof Done);
    int Length = 0;
    if (BytesTotal == 0) {
        Length = std::snprintf(Out, Capacity, "%s %s %s", Verb, Done, Unit.Name);
    } else {
        char Total[32];
        FormatAmount(BytesTotal, Unit, Total, sizeof Total);
        // A file that grows while it is read may pass its size.
        const double Share = static_cast<double>(BytesDone) / static_cast<double>(BytesTotal);
        const auto Percent = static_cast<unsigned>(std::min(Share, 1.0) * 100);
        Length = std::snprintf(Out, Capacity, "%s %u %%  %s of %s %s", Verb, Percent, Done, Total,
                               Unit.Name);
    }
    return Length < 0 ? 0 : std::min(static_cast<std::size_t>(Length), Capacity - 1);
}

void ShowProgress(TProgressPhase Phase, std::uint64_t BytesDone, std::uint64_t BytesTotal) {
    if (!Progress.Decided) {
        Progress.Decided = true;
        Progress.Enabled = platform::StandardErrorIsTerminal() && !IsTurnedOff();
    }
    if (!Progress.Enabled) {
        return;
    }
    if (!Progress.Started) {
        Progress.Started = true;
        Progress.StartTime = platform::MonotonicMilliseconds();
        Progress.Phase = Phase;
        Progress.BytesAtLook = BytesDone;
        return;
    }
    // A new phase has the clock looked at now; otherwise it waits its turn.
    const bool NewPhase = Phase != Progress.Phase;
    if (!NewPhase && ++Progress.CallsSinceLook < CallsPerLook &&
        BytesDone - std::min(BytesDone, Progress.BytesAtLook) < BytesPerLook) {
        return;
    }
    Progress.Phase = Phase;
    Progress.CallsSinceLook = 0;
    Progress.BytesAtLook = BytesDone;
    const std::uint64_t Now = platform::MonotonicMilliseconds();
    if (Now - Progress.StartTime < ProgressDelayMilliseconds ||
        (Progress.DrawnLength > 0 && Now - Progress.LastDraw < ProgressRedrawMilliseconds)) {
        return;
    }
    Progress.LastDraw = Now;
    DrawLine(Phase, BytesDone, BytesTotal);
}

void ClearProgress() {
    if (Progress.DrawnLength == 0) {
        return;
    }
    char Erase[2 + LineCapacity];
    const std::size_t Blanks = std::min(Progress.DrawnLength, LineCapacity);
    Erase[0] = '\r';
    std::memset(Erase + 1, ' ', Blanks);
    Erase[1 + Blanks] = '\r';
    Progress.DrawnLength = 0;
    WriteToTerminal(Erase, 2 + Blanks);
}
} // namespace kolvanta
