#include "output/DisplayWidth.h"

#include "bytes/ByteScan.h"
#include "bytes/Utf8Character.h"
#include "output/DisplayWidthTable.h"
#include "output/PlaneWidths.h"

#include <cstddef>
#include <cstring>

namespace kolvanta {
namespace {
// Below the first range of either list every character counts 1: ASCII,
// Latin-1 and the Latin extensions up to the combining marks at U+0300.
constexpr std::uint32_t FirstListed =
    ZeroWidthRanges[0].First < WideRanges[0].First ? ZeroWidthRanges[0].First : WideRanges[0].First;
constexpr TWidthRun FirstRun{0, FirstListed - 1, 1};
static_assert(FirstRun.Last == TWidthRun{}.Last, "a run starts as the first one");

bool IsInRun(const TWidthRun& Run, std::uint32_t CodePoint) {
    return CodePoint - Run.First <= Run.Last - Run.First;
}

// Where CodePoint stands among the sorted, disjoint Ranges: the range it
// lies in, or the gap it lies in between two of them (before the first,
// after the last), with Inside telling which.
struct TRangePlace {
    std::uint32_t First;
    std::uint32_t Last;
    bool Inside;
};

// A binary search for the last range that starts at or below CodePoint,
// without branches the data decides.
template <std::size_t Count>
TRangePlace PlaceInRanges(const TCodePointRange (&Ranges)[Count], std::uint32_t CodePoint) {
    const TCodePointRange* Base = Ranges;
    std::size_t Left = Count;
    while (Left > 1) {
        const std::size_t Half = Left / 2;
        Base = Base[Half].First <= CodePoint ? Base + Half : Base;
        Left -= Half;
    }
    if (CodePoint < Base->First) {
        return {0, Base->First - 1, false};
    }
    if (CodePoint <= Base->Last) {
        return {Base->First, Base->Last, true};
    }
    const TCodePointRange* const Next = Base + 1;
    return {Base->Last + 1, Next == Ranges + Count ? LastCodePoint : Next->First - 1, false};
}

// The run of CodePoint. A wide range holds no zero-width code point, so it
// lies within one gap of the zero-width ranges.
TWidthRun FindWidthRun(std::uint32_t CodePoint) {
    const TRangePlace Zero = PlaceInRanges(ZeroWidthRanges, CodePoint);
    if (Zero.Inside) {
        return {Zero.First, Zero.Last, 0};
    }
    const TRangePlace Wide = PlaceInRanges(WideRanges, CodePoint);
    if (Wide.Inside) {
        return {Wide.First, Wide.Last, 2};
    }
    return {Zero.First > Wide.First ? Zero.First : Wide.First,
            Zero.Last < Wide.Last ? Zero.Last : Wide.Last, 1};
}

// Whether all Size bytes at Bytes are ASCII: words of eight, the last one
// overlapping the one before; below eight bytes two overlapping loads of
// four, two or one. Nothing outside the bytes is read.
bool IsAsciiBytes(const char* Bytes, std::size_t Size) {
    if (Size >= 8) {
        for (std::size_t At = 0; At + 8 < Size; At += 8) {
            if ((LoadWord(Bytes + At) & HighBits) != 0) {
                return false;
            }
        }
        return (LoadWord(Bytes + Size - 8) & HighBits) == 0;
    }
    if (Size >= 4) {
        std::uint32_t Head, Tail;
        std::memcpy(&Head, Bytes, 4);
        std::memcpy(&Tail, Bytes + Size - 4, 4);
        return ((Head | Tail) & 0x80808080U) == 0;
    }
    if (Size >= 2) {
        std::uint16_t Head, Tail;
        std::memcpy(&Head, Bytes, 2);
        std::memcpy(&Tail, Bytes + Size - 2, 2);
        return ((Head | Tail) & 0x8080U) == 0;
    }
    return Size == 0 || static_cast<unsigned char>(Bytes[0]) < 0x80;
}

// The first byte from 0x80 on in [Scan, Stop), or Stop.
const char* SkipAscii(const char* Scan, const char* Stop) {
    while (Stop - Scan >= 8) {
        const std::uint64_t High = LoadWord(Scan) & HighBits;
        if (High != 0) {
            return Scan + FirstMatch(High);
        }
        Scan += 8;
    }
    while (Scan != Stop && static_cast<unsigned char>(*Scan) < 0x80) {
        ++Scan;
    }
    return Scan;
}

// Whether the bytes from Scan to Stop begin with a lead byte that
// announces more bytes than there are: a character that the next piece of
// the value may finish.
bool IsCutOff(const char* Scan, const char* Stop) {
    const auto Lead = static_cast<unsigned char>(*Scan);
    if (Lead < 0xC0 || Lead >= 0xF8) {
        return false;
    }
    const std::ptrdiff_t Length = Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
    return Stop - Scan < Length;
}

// Adds the width of the character at Scan that no plane's table holds, or
// of a byte outside any character, to Width, looking it up from Run on;
// returns its length, or 0 when Defer leaves a character cut off at Stop
// uncounted.
template <bool Defer>
[[gnu::always_inline]] inline std::size_t
CountOtherCharacter(const char* Scan, const char* const Stop, TWidthRun& Run,
                    std::uint64_t& Width) {
    const TCharacter Character = DecodeCharacter(reinterpret_cast<const unsigned char*>(Scan),
                                                 static_cast<std::size_t>(Stop - Scan));
    if (Character.Length == 0) {
        if constexpr (Defer) {
            if (IsCutOff(Scan, Stop)) {
                return 0;
            }
        }
        // A byte outside any character counts as it stands.
        Width += 1;
        return 1;
    }
    if (!IsInRun(Run, Character.CodePoint)) {
        // Latin between the characters of other scripts is found without a
        // search.
        Run = Character.CodePoint < FirstListed ? FirstRun : FindWidthRun(Character.CodePoint);
    }
    Width += Run.Width;
    return Character.Length;
}

// Adds the width of the bytes from Scan to Stop, at least one, to Width,
// looking characters up from Run on. Returns Stop; with Defer, a character
// cut off at Stop is left uncounted, and the return is where it begins.
template <bool Defer>
const char* CountBytes(const char* Scan, const char* const Stop, TWidthRun& LastRun,
                       std::uint64_t& Total) {
    std::uint64_t Width = Total;
    TWidthRun Run = LastRun;
    for (;;) {
        // Text of other scripts goes from one character to the next with
        // no ASCII between them.
        if (static_cast<unsigned char>(*Scan) < 0x80) {
            const char* const AsciiEnd = SkipAscii(Scan, Stop);
            Width += static_cast<std::uint64_t>(AsciiEnd - Scan);
            Scan = AsciiEnd;
            if (Scan == Stop) {
                break;
            }
        }
        Scan = CountPlaneCharacters(Scan, Stop, Width);
        if (Scan == Stop) {
            break;
        }
        if (static_cast<unsigned char>(*Scan) < 0x80) {
            continue;
        }
        std::uint32_t PlanePoint = 0;
        std::size_t PlaneLength = 0;
        if (DecodePlaneCharacter(reinterpret_cast<const unsigned char*>(Scan),
                                 static_cast<std::size_t>(Stop - Scan), PlanePoint, PlaneLength)) {
            Width += PlaneWidth(PlanePoint);
            Scan += PlaneLength;
            if (Scan == Stop) {
                break;
            }
            continue;
        }
        const std::size_t Length = CountOtherCharacter<Defer>(Scan, Stop, Run, Width);
        if (Length == 0) {
            break;
        }
        Scan += Length;
        if (Scan == Stop) {
            break;
        }
    }
    Total = Width;
    LastRun = Run;
    return Scan;
}

// Adds the width of the one character, or the one byte outside any, at
// Scan, with Available bytes from it; returns its length.
std::size_t CountCharacter(const char* Scan, std::size_t Available, TWidthRun& Run,
                           std::uint64_t& Width) {
    const TCharacter Character =
        static_cast<unsigned char>(*Scan) < 0x80
            ? TCharacter{0, 0}
            : DecodeCharacter(reinterpret_cast<const unsigned char*>(Scan), Available);
    if (Character.Length == 0) {
        Width += 1;
        return 1;
    }
    if (!IsInRun(Run, Character.CodePoint)) {
        Run = FindWidthRun(Character.CodePoint);
    }
    Width += Run.Width;
    return Character.Length;
}

// Counts the bytes held from the last piece with the first ones of Piece,
// up to the first character that begins in Piece, and returns how many
// bytes of Piece that took; the bytes are held again, and all of Piece is
// taken, when Piece is too short to finish what they begin.
std::size_t CountHeldBytes(TWidthCounter& Counter, std::string_view Piece) {
    // A character of at most four bytes that begins among the held bytes
    // ends within the first three of the piece.
    char Joined[sizeof Counter.Held + 3];
    const std::size_t Held = Counter.HeldSize;
    const std::size_t Taken = Piece.size() < 3 ? Piece.size() : 3;
    std::memcpy(Joined, Counter.Held, Held);
    std::memcpy(Joined + Held, Piece.data(), Taken);
    const char* const Stop = Joined + Held + Taken;
    const char* Scan = Joined;
    while (Scan < Joined + Held) {
        if (IsCutOff(Scan, Stop)) {
            Counter.HeldSize = static_cast<std::size_t>(Stop - Scan);
            std::memmove(Counter.Held, Scan, Counter.HeldSize);
            return Taken;
        }
        Scan +=
            CountCharacter(Scan, static_cast<std::size_t>(Stop - Scan), Counter.Run, Counter.Width);
    }
    Counter.HeldSize = 0;
    return static_cast<std::size_t>(Scan - Joined) - Held;
}
} // namespace

bool IsAscii(std::string_view Value) {
    return IsAsciiBytes(Value.data(), Value.size());
}

std::uint64_t DisplayWidth(std::string_view Value) {
    if (IsAsciiBytes(Value.data(), Value.size())) {
        return Value.size();
    }
    std::uint64_t Width = 0;
    TWidthRun Run = FirstRun;
    CountBytes<false>(Value.data(), Value.data() + Value.size(), Run, Width);
    return Width;
}

std::uint64_t DisplayWidth(std::string_view Value, TWidthRun& Run) {
    if (IsAsciiBytes(Value.data(), Value.size())) {
        return Value.size();
    }
    return MixedDisplayWidth(Value, Run);
}

std::uint64_t MixedDisplayWidth(std::string_view Value, TWidthRun& Run) {
    std::uint64_t Width = 0;
    const char* const Stop = Value.data() + Value.size();
    const char* const Scan = CountPlaneCharacters(Value.data(), Stop, Width);
    if (Scan != Stop) {
        CountBytes<false>(Scan, Stop, Run, Width);
    }
    return Width;
}

void CountPieceWidth(TWidthCounter& Counter, std::string_view Piece) {
    std::size_t Counted = 0;
    if (Counter.HeldSize > 0) {
        Counted = CountHeldBytes(Counter, Piece);
        if (Counter.HeldSize > 0) {
            return;
        }
    }
    const char* const Stop = Piece.data() + Piece.size();
    const char* const Scan = Piece.data() + Counted;
    if (Scan == Stop) {
        return;
    }
    const char* const CutOff = CountBytes<true>(Scan, Stop, Counter.Run, Counter.Width);
    Counter.HeldSize = static_cast<std::size_t>(Stop - CutOff);
    std::memcpy(Counter.Held, CutOff, Counter.HeldSize);
}

std::uint64_t FinishWidth(const TWidthCounter& Counter) {
    return Counter.Width + DisplayWidth(std::string_view(Counter.Held, Counter.HeldSize));
}
} // namespace kolvanta
