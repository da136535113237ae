// Who may touch the run's output when a stop comes, in one lock-free word
// that a signal handler may read and change: whether a write of the output
// is under way, whether a stop has begun, and where the output's last whole
// line ends. A writer enters before it writes and leaves once its bytes are
// in; a stop begins once. No write enters after a stop has begun, and a
// stop that begins while a write is under way leaves the cut to the writer,
// who makes it as it leaves. So the output is cut only where no write can
// land after the cut, and at the end of a whole line, however the threads
// and the stop meet. Every function here is async-signal-safe.
#pragma once
#include <atomic>
#include <cstdint>

namespace kolvanta::platform {
namespace gate {
inline constexpr std::uint64_t Writing = std::uint64_t{1} << 63;
inline constexpr std::uint64_t Stopped = std::uint64_t{1} << 62;
inline constexpr std::uint64_t EndMask = Stopped - 1;
} // namespace gate

// The end of no line known yet: nothing has been written through the gate.
inline constexpr std::uint64_t UnknownLinesEnd = gate::EndMask;

struct TStopGate {
    std::atomic<std::uint64_t> Word{UnknownLinesEnd};
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

// Back to no write, no stop and no line end known, for a new output.
inline void ResetStopGate(TStopGate& Gate) {
    Gate.Word.store(UnknownLinesEnd);
}

// A writer enters, the output holding whole lines up to LinesEnd: true, or
// false when a stop has begun, and then the writer must not write.
inline bool EnterWrite(TStopGate& Gate, std::uint64_t LinesEnd) {
    std::uint64_t Seen = Gate.Word.load();
    for (;;) {
        if ((Seen & gate::Stopped) != 0) {
            return false;
        }
        if (Gate.Word.compare_exchange_weak(Seen, gate::Writing | (LinesEnd & gate::EndMask))) {
            return true;
        }
    }
}

// The writer leaves, the output holding whole lines up to LinesEnd now:
// true, or false when a stop began while it wrote; the stop is then the
// writer's to finish.
inline bool LeaveWrite(TStopGate& Gate, std::uint64_t LinesEnd) {
    std::uint64_t Seen = Gate.Word.load();
    for (;;) {
        const std::uint64_t Left = (Seen & gate::Stopped) | (LinesEnd & gate::EndMask);
        if (Gate.Word.compare_exchange_weak(Seen, Left)) {
            return (Seen & gate::Stopped) == 0;
        }
    }
}

enum class TStopStart {
    // No write is under way, and none will begin: the stop cuts now.
    CutNow,
    // A write is under way; its writer makes the cut as it leaves.
    WriterCuts,
    // Another stop began first and makes the cut.
    BegunBefore,
};

// A stop begins, once: what it may do now.
inline TStopStart BeginStop(TStopGate& Gate) {
    std::uint64_t Seen = Gate.Word.load();
    for (;;) {
        if ((Seen & gate::Stopped) != 0) {
            return TStopStart::BegunBefore;
        }
        if (Gate.Word.compare_exchange_weak(Seen, Seen | gate::Stopped)) {
            return (Seen & gate::Writing) != 0 ? TStopStart::WriterCuts : TStopStart::CutNow;
        }
    }
}

// Whether a write is under way.
inline bool WriteUnderWay(const TStopGate& Gate) {
    return (Gate.Word.load() & gate::Writing) != 0;
}

// Where the output's last whole line ends, or UnknownLinesEnd.
inline std::uint64_t LinesEndOf(const TStopGate& Gate) {
    return Gate.Word.load() & gate::EndMask;
}
} // namespace kolvanta::platform
