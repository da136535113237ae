// Whether a byte lies inside a quoted value, for a scan that may start
// anywhere in the input: a small state machine over bytes that follows the
// rule of quoted values kept whole (table/QuotedScan.h) and nothing more:
// where a line and a field start, the blanks that trimming passes over in
// front of a field's first byte (as characters, at a line's start and in a
// field as the scan judges them), where a quote opens, closes or is doubled.
// Run from a known state it says where lines start; run from every state a
// chunk may start in, it lets the chunks of a conversion learn where their
// first line starts (convert/ChunkLineStarts.h).
//
// A run passes over the bytes that cannot change its state a word at a
// time: inside a quoted value everything up to the next quote, and in a
// field everything up to its line end when no quote comes first. A Ctrl-Z,
// which ends the input wherever it stands, is the caller's to cut off.
#pragma once
#include "bytes/ByteScan.h"
#include "table/ScanWindow.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
using TQuoteState = std::uint8_t;

// Outside a quoted value: right after a line end, where a line starts
// (LineBegun); in the blanks that open a line (LineBlanks); at a field's
// start, in its blanks (FieldStart); in a field that is not quoted, or
// after the closing quote of one that is (Unquoted). Inside one: Quoted,
// and AfterQuote, a quote that closes the value unless another follows.
// From PartialStates on, the states part-way into a blank of two or three
// bytes: first those in a line's opening blanks, then those in a field's;
// after them, with comment lines, the state in one (CommentState), where
// only a line end counts.
inline constexpr TQuoteState LineBegun = 0;
inline constexpr TQuoteState LineBlanks = 1;
inline constexpr TQuoteState FieldStart = 2;
inline constexpr TQuoteState Unquoted = 3;
inline constexpr TQuoteState Quoted = 4;
inline constexpr TQuoteState AfterQuote = 5;
inline constexpr TQuoteState PartialStates = 6;
inline constexpr std::size_t MaxQuoteStates = 32;

// A step of the tracker: the next state, and what the byte did.
inline constexpr std::uint8_t StateMask = 0x1F;
// The byte ended a line outside quoted values: a line starts after it.
inline constexpr std::uint8_t StartsLine = 0x20;
// The byte is a quote that opens a quoted value.
inline constexpr std::uint8_t OpensQuote = 0x40;
static_assert(MaxQuoteStates - 1 <= StateMask);

struct TQuoteTracker {
    // The step from each state on each byte: Steps[State * 256 + Byte].
    std::array<std::uint8_t, MaxQuoteStates * 256> Steps{};
    std::size_t StateCount = 0;
    char Separator = ';';
    // A separator that is also a line end never separates.
    bool Separates = true;
};

// The state in a comment line of a tracker that has one.
inline TQuoteState CommentState(const TQuoteTracker& Tracker) {
    return static_cast<TQuoteState>(Tracker.StateCount - 1);
}

// The tracker for Separator, its blanks judged by the trimming's own test,
// and lines that begin a record with Comment (NoComment: none) left out.
TQuoteTracker BuildQuoteTracker(char Separator, unsigned Comment = NoComment);

// The state after Bytes from State, a byte at a time.
TQuoteState FollowBytes(const TQuoteTracker& Tracker, TQuoteState State, std::string_view Bytes);

// One run of the tracker over the input: its state at Position, and what
// it has met since it began.
struct TQuoteRun {
    TQuoteState State = LineBegun;
    std::uint64_t Position = 0;
    // The first line start after the run began, or NoPosition.
    std::uint64_t FirstLineStart = NoPosition;
    // The last quote that opened a quoted value, or NoPosition.
    std::uint64_t LastOpening = NoPosition;
};

// Bytes [Start, Start + Size) of the input, none of them a Ctrl-Z, and
// then at least WindowPadding bytes that may be read, as a window has.
struct TQuoteSpan {
    const char* Bytes = nullptr;
    std::uint64_t Start = 0;
    std::size_t Size = 0;
    // No quote lies in Bytes[0, NoQuoteBefore), when the caller knows.
    std::size_t NoQuoteBefore = 0;
};

namespace detail {
// AdvanceQuoteRun's work, defined in QuoteTracker.cpp.
template <typename TStep>
void AdvanceRun(const TQuoteTracker& Tracker, TQuoteRun& Run, const TQuoteSpan& Span,
                bool StopAtLine);
} // namespace detail

#define KOLVANTA_QUOTE_RUNS(TStep)                                                                 \
    extern template struct TCompiledFor<TStep, &detail::AdvanceRun<TStep>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_QUOTE_RUNS)
#undef KOLVANTA_QUOTE_RUNS

// Runs Run from its position, which lies in the span, to the span's end,
// or with StopAtLine to the first line start on the way; the bytes are
// sought in blocks of 64 with the block step given, in a function compiled
// for it.
template <typename TStep>
inline void AdvanceQuoteRun(const TQuoteTracker& Tracker, TQuoteRun& Run, const TQuoteSpan& Span,
                            bool StopAtLine, TStep) {
    TCompiledFor<TStep, &detail::AdvanceRun<TStep>>::Call(Tracker, Run, Span, StopAtLine);
}

// The first byte in [At, End) of Bytes that is B1, B2, B3 or B4, or End:
// blocks of 64 at a time, read up to 63 bytes past End.
template <typename TStep>
inline std::size_t FindAnyOf(const char* Bytes, std::size_t At, std::size_t End, char B1, char B2,
                             char B3, char B4) {
    if (At >= End) {
        return End;
    }
    std::size_t Base = At & ~std::size_t{63};
    std::uint64_t Mask =
        TStep::MatchBlock(Bytes + Base, B1, B2, B3, B4) & (~std::uint64_t{0} << (At - Base));
    while (Mask == 0) {
        Base += 64;
        if (Base >= End) {
            return End;
        }
        Mask = TStep::MatchBlock(Bytes + Base, B1, B2, B3, B4);
    }
    const std::size_t Hit = Base + static_cast<std::size_t>(std::countr_zero(Mask));
    return Hit < End ? Hit : End;
}
} // namespace kolvanta
