#include "table/QuoteTracker.h"

#include "bytes/ByteScan.h"
#include "table/BlankTrimmer.h"
#include "table/LineStart.h"

#include <algorithm>
#include <bit>

namespace kolvanta {
namespace {
// A proper start of a blank of two or three bytes: what a state part-way
// into one has seen.
struct TBlankPrefix {
    std::array<char, 2> Bytes{};
    std::size_t Size = 0;
};

struct TBlankPrefixes {
    std::array<TBlankPrefix, (MaxQuoteStates - PartialStates) / 2> List{};
    std::size_t Count = 0;
};

bool IsWholeBlank(std::string_view Bytes) {
    return BlankLengthAt(Bytes) == Bytes.size();
}

// The index of Bytes among the prefixes, or their count.
std::size_t FindPrefix(const TBlankPrefixes& Prefixes, std::string_view Bytes) {
    for (std::size_t Index = 0; Index < Prefixes.Count; ++Index) {
        const TBlankPrefix& Prefix = Prefixes.List[Index];
        if (std::string_view(Prefix.Bytes.data(), Prefix.Size) == Bytes) {
            return Index;
        }
    }
    return Prefixes.Count;
}

void AddPrefix(TBlankPrefixes& Prefixes, std::string_view Bytes) {
    if (FindPrefix(Prefixes, Bytes) < Prefixes.Count || Prefixes.Count == Prefixes.List.size()) {
        return;
    }
    TBlankPrefix& Prefix = Prefixes.List[Prefixes.Count++];
    Prefix.Size = Bytes.size();
    for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
        Prefix.Bytes[Index] = Bytes[Index];
    }
}

// Every proper start of a blank of two or three bytes, found with the
// trimming's own test. Such a blank is a well-formed UTF-8 form: a lead
// byte from C2 to DF and one byte from 80 to BF, or a lead byte from E0 to
// EF and two.
TBlankPrefixes FindBlankPrefixes() {
    TBlankPrefixes Prefixes;
    for (unsigned Lead = 0xC2; Lead < 0xF0; ++Lead) {
        for (unsigned Second = 0x80; Second < 0xC0; ++Second) {
            const char Two[] = {static_cast<char>(Lead), static_cast<char>(Second)};
            if (Lead < 0xE0 && IsWholeBlank(std::string_view(Two, 2))) {
                AddPrefix(Prefixes, std::string_view(Two, 1));
            }
            for (unsigned Third = 0x80; Third < 0xC0 && Lead >= 0xE0; ++Third) {
                const char Three[] = {Two[0], Two[1], static_cast<char>(Third)};
                if (IsWholeBlank(std::string_view(Three, 3))) {
                    AddPrefix(Prefixes, std::string_view(Three, 1));
                    AddPrefix(Prefixes, std::string_view(Three, 2));
                }
            }
        }
    }
    return Prefixes;
}

// Found once: the same for every separator.
const TBlankPrefixes& BlankPrefixes() {
    static const TBlankPrefixes Prefixes = FindBlankPrefixes();
    return Prefixes;
}

struct TTrackerRules {
    const TBlankPrefixes& Prefixes;
    char Separator = ';';
    bool Separates = true;
};

TQuoteState PartialState(const TTrackerRules& Rules, bool AtLine, std::size_t Prefix) {
    return static_cast<TQuoteState>(PartialStates + (AtLine ? 0 : Rules.Prefixes.Count) + Prefix);
}

// In a field that is not quoted, only a line end or a separator counts.
std::uint8_t UnquotedStep(const TTrackerRules& Rules, char Byte) {
    if (IsLineEnd(Byte)) {
        return LineBegun | StartsLine;
    }
    return Rules.Separates && Byte == Rules.Separator ? FieldStart : Unquoted;
}

// The step in the blanks in front of a field's first byte, with Pending
// bytes of a blank begun: in a line's opening blanks (AtLine), which are
// characters whatever the separator, as the scan skips them
// (SkipOpeningBlanks), or in a field's, where the separator always cuts.
std::uint8_t BlankStep(const TTrackerRules& Rules, bool AtLine, std::string_view Pending,
                       char Byte) {
    if (IsLineEnd(Byte)) {
        return LineBegun | StartsLine;
    }
    const bool CutsHere = Rules.Separates && Byte == Rules.Separator;
    if (Pending.empty()) {
        if (CutsHere) {
            return FieldStart;
        }
        if (Byte == '"') {
            return Quoted | OpensQuote;
        }
    } else if (CutsHere && !AtLine) {
        return FieldStart;
    }
    char Bytes[3] = {};
    for (std::size_t Index = 0; Index < Pending.size(); ++Index) {
        Bytes[Index] = Pending[Index];
    }
    Bytes[Pending.size()] = Byte;
    const std::string_view Seen(Bytes, Pending.size() + 1);
    if (IsWholeBlank(Seen)) {
        return AtLine ? LineBlanks : FieldStart;
    }
    const std::size_t Prefix = FindPrefix(Rules.Prefixes, Seen);
    if (Prefix < Rules.Prefixes.Count) {
        return PartialState(Rules, AtLine, Prefix);
    }
    // What began is no blank: the field's text has begun with it.
    return Pending.empty() ? Unquoted : UnquotedStep(Rules, Byte);
}

void SetStep(TQuoteTracker& Tracker, TQuoteState State, unsigned Byte, std::uint8_t Step) {
    Tracker.Steps[State * 256 + Byte] = Step;
}

// The last byte in [Start, Stop) that Match finds in a word, or Stop.
template <typename TMatch> const char* FindLast(const char* Start, const char* Stop, TMatch Match) {
    const char* Scan = Stop;
    while (Scan - Start >= 8) {
        const std::uint64_t Mask = Match(LoadWord(Scan - 8));
        if (Mask != 0) {
            const int Bit = std::endian::native == std::endian::little
                                ? 63 - std::countl_zero(Mask)
                                : std::countr_zero(Mask) ^ 56;
            return Scan - 8 + Bit / 8;
        }
        Scan -= 8;
    }
    while (Scan != Start) {
        --Scan;
        if (Match(static_cast<unsigned char>(*Scan)) != 0) {
            return Scan;
        }
    }
    return Stop;
}

const char* FindLastByte(const char* Start, const char* Stop, char Byte) {
    return FindLast(Start, Stop, [Byte](std::uint64_t Word) { return MatchBytes(Word, Byte); });
}

// The last line end in [Start, Stop), which holds no Ctrl-Z, or Stop.
const char* FindLastLineEnd(const char* Start, const char* Stop) {
    return FindLast(Start, Stop, [](std::uint64_t Word) { return MatchLineEnds(Word); });
}
} // namespace

TQuoteTracker BuildQuoteTracker(char Separator, unsigned Comment) {
    const TTrackerRules Rules{BlankPrefixes(), Separator, !IsLineEnd(Separator)};
    TQuoteTracker Tracker;
    Tracker.Separator = Separator;
    Tracker.Separates = Rules.Separates;
    Tracker.StateCount = PartialStates + 2 * Rules.Prefixes.Count + (Comment != NoComment ? 1 : 0);
    for (unsigned Code = 0; Code < 256; ++Code) {
        const auto Byte = static_cast<char>(Code);
        SetStep(Tracker, LineBegun, Code, BlankStep(Rules, true, {}, Byte));
        SetStep(Tracker, LineBlanks, Code, BlankStep(Rules, true, {}, Byte));
        SetStep(Tracker, FieldStart, Code, BlankStep(Rules, false, {}, Byte));
        SetStep(Tracker, Unquoted, Code, UnquotedStep(Rules, Byte));
        SetStep(Tracker, Quoted, Code, Byte == '"' ? AfterQuote : Quoted);
        SetStep(Tracker, AfterQuote, Code, Byte == '"' ? Quoted : UnquotedStep(Rules, Byte));
        for (std::size_t Index = 0; Index < Rules.Prefixes.Count; ++Index) {
            const TBlankPrefix& Prefix = Rules.Prefixes.List[Index];
            const std::string_view Pending(Prefix.Bytes.data(), Prefix.Size);
            SetStep(Tracker, PartialState(Rules, true, Index), Code,
                    BlankStep(Rules, true, Pending, Byte));
            SetStep(Tracker, PartialState(Rules, false, Index), Code,
                    BlankStep(Rules, false, Pending, Byte));
        }
        if (Comment != NoComment) {
            const TQuoteState InComment = CommentState(Tracker);
            if (IsCommentLine(Comment, Byte)) {
                SetStep(Tracker, LineBegun, Code, InComment);
            }
            SetStep(Tracker, InComment, Code, IsLineEnd(Byte) ? LineBegun | StartsLine : InComment);
        }
    }
    return Tracker;
}

TQuoteState FollowBytes(const TQuoteTracker& Tracker, TQuoteState State, std::string_view Bytes) {
    for (const char Byte : Bytes) {
        State = Tracker.Steps[State * 256 + static_cast<unsigned char>(Byte)] & StateMask;
    }
    return State;
}

namespace {
// Where a run stands in the span while it advances.
struct TRunCursor {
    const TQuoteSpan& Span;
    std::size_t At = 0;
    TQuoteState State = LineBegun;
    // No quote lies in [At, NextQuote) once QuoteKnown.
    std::size_t NextQuote = 0;
    bool QuoteKnown = false;
};

template <typename TStep> std::size_t FindQuote(const TQuoteSpan& Span, std::size_t From) {
    return FindAnyOf<TStep>(Span.Bytes, std::max(From, Span.NoQuoteBefore), Span.Size, '"', '"',
                            '"', '"');
}

template <typename TStep>
std::size_t FindLineEndIn(const TQuoteSpan& Span, std::size_t From, std::size_t To) {
    return FindAnyOf<TStep>(Span.Bytes, From, To, '\n', '\r', '\n', '\r');
}

// With no quote left in the span, only its first line end and its last
// count: the cursor goes past the last. False when the span has none left.
template <typename TStep> bool JumpToLastLine(TQuoteRun& Run, TRunCursor& Cursor) {
    const TQuoteSpan& Span = Cursor.Span;
    const char* const Last = FindLastLineEnd(Span.Bytes + Cursor.At, Span.Bytes + Span.Size);
    if (Last == Span.Bytes + Span.Size) {
        return false;
    }
    if (Run.FirstLineStart == NoPosition) {
        Run.FirstLineStart = Span.Start + FindLineEndIn<TStep>(Span, Cursor.At, Span.Size) + 1;
    }
    Cursor.At = static_cast<std::size_t>(Last - Span.Bytes) + 1;
    Cursor.State = LineBegun;
    return true;
}

// In a field that is not quoted only its line end counts, unless a quote
// comes first; then only the field that holds the quote decides what it
// is, from its separator on. Moves the cursor to the byte to take next:
// true when it is one to step through the tracker, false when the cursor
// stands after a separator (FieldStart), past the last line, or at the
// span's end.
template <typename TStep>
bool PassUnquoted(const TQuoteTracker& Tracker, TQuoteRun& Run, TRunCursor& Cursor,
                  bool StopAtLine) {
    const char* const Bytes = Cursor.Span.Bytes;
    if (!Cursor.QuoteKnown || Cursor.NextQuote < Cursor.At) {
        Cursor.NextQuote = FindQuote<TStep>(Cursor.Span, Cursor.At);
        Cursor.QuoteKnown = true;
    }
    if (Cursor.NextQuote == Cursor.Span.Size && !StopAtLine && JumpToLastLine<TStep>(Run, Cursor)) {
        return false;
    }
    const std::size_t LineEnd = FindLineEndIn<TStep>(Cursor.Span, Cursor.At, Cursor.NextQuote);
    if (LineEnd != Cursor.NextQuote) {
        Cursor.At = LineEnd;
        return true;
    }
    const char* const Quote = Bytes + Cursor.NextQuote;
    const char* const Cut =
        Tracker.Separates ? FindLastByte(Bytes + Cursor.At, Quote, Tracker.Separator) : Quote;
    if (Cut != Quote) {
        Cursor.At = static_cast<std::size_t>(Cut - Bytes) + 1;
        Cursor.State = FieldStart;
        return false;
    }
    Cursor.At = Cursor.NextQuote;
    return Cursor.At < Cursor.Span.Size;
}

// Takes the byte at the cursor through the tracker; true when a line
// starts after it.
bool StepByte(const TQuoteTracker& Tracker, TQuoteRun& Run, TRunCursor& Cursor) {
    const auto Byte = static_cast<unsigned char>(Cursor.Span.Bytes[Cursor.At]);
    const std::uint8_t Step = Tracker.Steps[Cursor.State * 256 + Byte];
    Cursor.State = Step & StateMask;
    if ((Step & OpensQuote) != 0) {
        Run.LastOpening = Cursor.Span.Start + Cursor.At;
    }
    ++Cursor.At;
    if ((Step & StartsLine) == 0) {
        return false;
    }
    if (Run.FirstLineStart == NoPosition) {
        Run.FirstLineStart = Cursor.Span.Start + Cursor.At;
    }
    return true;
}

} // namespace

namespace detail {
// Byte by byte only where the state may change: inside a quoted value the
// next quote is sought, and in a field that is not quoted, what
// PassUnquoted finds.
template <typename TStep>
[[gnu::always_inline]] void AdvanceRun(const TQuoteTracker& Tracker, TQuoteRun& Run,
                                       const TQuoteSpan& Span, bool StopAtLine) {
    TRunCursor Cursor{Span, static_cast<std::size_t>(Run.Position - Span.Start), Run.State};
    while (Cursor.At < Span.Size) {
        if (Cursor.State == Quoted) {
            Cursor.At = FindQuote<TStep>(Span, Cursor.At);
            if (Cursor.At < Span.Size) {
                Cursor.State = AfterQuote;
                ++Cursor.At;
            }
            continue;
        }
        if (Cursor.State == Unquoted && !PassUnquoted<TStep>(Tracker, Run, Cursor, StopAtLine)) {
            continue;
        }
        if (StepByte(Tracker, Run, Cursor) && StopAtLine) {
            break;
        }
    }
    Run.State = Cursor.State;
    Run.Position = Span.Start + Cursor.At;
}
} // namespace detail

#define KOLVANTA_QUOTE_RUNS(TStep) template struct TCompiledFor<TStep, &detail::AdvanceRun<TStep>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_QUOTE_RUNS)
#undef KOLVANTA_QUOTE_RUNS
} // namespace kolvanta
