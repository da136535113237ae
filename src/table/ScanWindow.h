// The scanner's state and its window over the input: bytes of bounded size
// read at an offset, slid along as the scan goes on, and the bytes a look
// ahead or back reads beside it. The hot scan views the window through
// locals (TWindowView), which find the piece ends of a block of 64 at a
// time; the rest of the program asks the functions below (whether the
// window holds a position, its bytes, the byte at a position, the room for
// unquoted values, the buffer borrowed) and never names the window's
// fields.
#pragma once
#include "bytes/ByteScan.h"
#include "bytes/ByteSource.h"
#include "bytes/MemoryBlock.h"
#include "table/BlankTrimmer.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace kolvanta {
inline constexpr std::uint64_t NoPosition = ~std::uint64_t{0};

// The smallest window; a blank character (at most three bytes) must fit.
inline constexpr std::size_t SmallestWindow = 4;
// Zero bytes after the window.
inline constexpr std::size_t WindowPadding = 64;
// Every value handed to a sink is followed by at least this many readable
// bytes (window padding or room after the unquoted bytes), so that a sink
// may copy a short value in one fixed-size move.
inline constexpr std::size_t ValuePadding = 16;
static_assert(WindowPadding >= ValuePadding);
// A value of the plain pieces' loop (table/PlainPieces.h) lies in the
// window, before the end of its piece: at least this many readable bytes
// follow it, enough for a copy in one 32-byte move.
inline constexpr std::size_t PlainValuePadding = 32;
static_assert(WindowPadding >= PlainValuePadding);
// Bytes read ahead or back at a time beyond the window.
inline constexpr std::size_t AheadCapacity = std::size_t{64} << 10;

// How a scan reads double quotes: a pair that frames a value is dropped
// (Framing), or a quoted value is kept whole, separators and line ends
// inside it included (Csv, table/QuotedScan.h).
enum class TQuoting { Framing, Csv };

// The byte that makes a line a comment when the line begins with it
// (KOLVANTA_COMMENTS), or NoComment, which no byte equals.
inline constexpr unsigned NoComment = 256;

struct TLineScanner {
    TByteSource Source;
    // The input ends here: the source's size, or its first Ctrl-Z.
    std::uint64_t Limit = 0;
    char Separator = ';';
    // A blank separator (a tab, a space) is trimmed from a line's end with
    // the other blanks, so trailing empty values of such a line vanish.
    bool BlankSeparator = false;
    // How the separator meets the blanks of two or three bytes.
    TSeparatorInBlanks InBlanks;
    TQuoting Quoting = TQuoting::Framing;
    // Lines that begin with this byte are left out (table/LineStart.h).
    unsigned Comment = NoComment;
    // The window's bytes, followed by WindowPadding zero bytes, so that the
    // last block of 64 can be tested whole.
    TMemoryBlock Buffer;
    std::size_t Capacity = 0;
    // The window: bytes [WindowStart, WindowStart + WindowSize) of the source.
    std::uint64_t WindowStart = 0;
    std::size_t WindowSize = 0;
    // Values freed of doubled quotes, and the pieces of a value longer than
    // the window as a sink reads them: room for a window's bytes and
    // ValuePadding more. Nothing else grows with the input.
    TMemoryBlock Unquoted;
    // Bytes that a look ahead or back needs beyond the window:
    // [AheadStart, AheadStart + AheadSize) of the source.
    TMemoryBlock Ahead;
    std::uint64_t AheadStart = 0;
    std::size_t AheadSize = 0;
    // A look ahead from a separator inside a blank found the blanks after it
    // to stop here, before the line's end; separators before it need none.
    std::uint64_t BlanksStopAt = 0;
};

// Takes the window's memory for Capacity bytes (at least SmallestWindow),
// and the bytes beside it when WithAhead; false when it is refused. The
// window is empty afterwards.
[[nodiscard]] bool PrepareWindow(TLineScanner& Scanner, std::size_t Capacity, bool WithAhead);

// Gives back the window's memory, the room for unquoted values and the
// bytes beside the window.
void ReleaseWindow(TLineScanner& Scanner);

// Whether the window holds the byte at Position.
inline bool WindowHolds(const TLineScanner& Scanner, std::uint64_t Position) {
    return Position >= Scanner.WindowStart && Position < Scanner.WindowStart + Scanner.WindowSize;
}

// Whether the window reaches the input's end.
inline bool WindowReachesLimit(const TLineScanner& Scanner) {
    return Scanner.WindowStart + Scanner.WindowSize >= Scanner.Limit;
}

// The window's bytes as they lie: Size of them from input offset Start on,
// followed by WindowPadding zero bytes.
struct TWindowBytes {
    const char* Bytes = nullptr;
    std::uint64_t Start = 0;
    std::size_t Size = 0;

    std::uint64_t End() const { return Start + Size; }
    // The byte at Position, which lies in the window or at its end.
    const char* At(std::uint64_t Position) const {
        return Bytes + static_cast<std::size_t>(Position - Start);
    }
};
inline TWindowBytes WindowBytes(const TLineScanner& Scanner) {
    return {Scanner.Buffer.get(), Scanner.WindowStart, Scanner.WindowSize};
}

// The window's bytes once it holds Position, moved there first when it
// does not.
TWindowBytes WindowHolding(TLineScanner& Scanner, std::uint64_t Position);

// Bytes to write into: Size of them, and padding after them.
struct TByteRoom {
    char* Bytes = nullptr;
    std::size_t Size = 0;
};

// The room for unquoted values, where values are freed of doubled quotes
// and a long value's pieces are read: a window's bytes and ValuePadding
// more.
inline TByteRoom UnquotedRoom(TLineScanner& Scanner) {
    return {Scanner.Unquoted.get(), Scanner.Capacity};
}

// The window's buffer, of Size bytes and WindowPadding more, lent to a
// reader of its own; the window holds no bytes afterwards, so that the
// next look reads them anew.
TByteRoom BorrowWindowBuffer(TLineScanner& Scanner);

// The byte at Position (below the limit): from the window when it holds
// it, else read on its own.
char ReadByteAt(const TLineScanner& Scanner, std::uint64_t Position);

// Reads exactly Size bytes of Source at Offset into Out. A failed read
// throws TIoFailure with the platform's code, a shorter one TIoFailure with
// Invalid input: the file has changed under the scan.
void ReadExactly(const TByteSource& Source, std::uint64_t Offset, char* Out, std::size_t Size);

// Moves the window to start at Offset; a failed read throws as ReadExactly.
void FillWindow(TLineScanner& Scanner, std::uint64_t Offset);

// Reads the bytes beside the window that hold Position (below the limit):
// from it on, or, Backward, the bytes that end with it.
void ReadAhead(TLineScanner& Scanner, std::uint64_t Position, bool Backward);

// The byte at Position (below the limit), from the window when it holds
// it, else from the bytes read beside it. Backward says the caller walks
// towards the input's start, so that a new read ends at Position.
inline unsigned char PeekByte(TLineScanner& Scanner, std::uint64_t Position, bool Backward) {
    if (WindowHolds(Scanner, Position)) {
        return static_cast<unsigned char>(Scanner.Buffer[Position - Scanner.WindowStart]);
    }
    if (Position < Scanner.AheadStart || Position >= Scanner.AheadStart + Scanner.AheadSize) {
        ReadAhead(Scanner, Position, Backward);
    }
    return static_cast<unsigned char>(Scanner.Ahead[Position - Scanner.AheadStart]);
}

// The scan's hot state, kept in locals so that it stays in registers: the
// window's bytes, and the piece ends not yet passed in the current block of
// 64 as bits. Pieces are taken in order, so each end found is the next bit.
struct TWindowView {
    const char* Bytes = nullptr;
    std::size_t Size = 0;
    std::uint64_t Start = 0;
    // The window reaches the end of the input.
    bool AtLimit = false;
    std::size_t BlockBase = 0;
    std::uint64_t Ends = 0;
    char Separator = ';';
};

// Views the scanner's window with the piece ends from window index At on.
template <typename TStep>
inline void ViewWindow(const TLineScanner& Scanner, std::size_t At, TWindowView& View) {
    View.Bytes = Scanner.Buffer.get();
    View.Size = Scanner.WindowSize;
    View.Start = Scanner.WindowStart;
    View.AtLimit = WindowReachesLimit(Scanner);
    View.Separator = Scanner.Separator;
    View.BlockBase = At / 64 * 64;
    View.Ends = MatchLineEndsOr<TStep>(View.Bytes + View.BlockBase, View.Separator) &
                (~std::uint64_t{0} << (At % 64));
}

// The piece ends are walked in pointers, as the hot loops do. Returns
// Ends, the ends left in Block, when it has some; else moves Block on to
// the next block that has any and returns them, or none when the window
// ends first. The zero bytes after the window are no piece ends. Always
// inlined, as MatchLineEndsOr is, for the block test's sake.
template <typename TStep>
[[gnu::always_inline]] inline std::uint64_t FindPieceEnds(const char*& Block, std::uint64_t Ends,
                                                          const char* WindowEnd, char Separator) {
    while (Ends == 0 && Block + 64 < WindowEnd) {
        Block += 64;
        Ends = MatchLineEndsOr<TStep>(Block, Separator);
    }
    return Ends;
}

// The first of the piece ends in Ends, which has one, taken off the bits.
[[gnu::always_inline]] inline const char* TakeFirstEnd(const char* Block, std::uint64_t& Ends) {
    const char* const Hit = Block + std::countr_zero(Ends);
    Ends &= Ends - 1;
    return Hit;
}

// The next piece end of the view, taken off the bits, as a window index;
// the window's size when there is none in the window.
template <typename TStep>
[[gnu::always_inline]] inline std::size_t TakePieceEnd(TWindowView& View) {
    const char* Block = View.Bytes + View.BlockBase;
    View.Ends = FindPieceEnds<TStep>(Block, View.Ends, View.Bytes + View.Size, View.Separator);
    View.BlockBase = static_cast<std::size_t>(Block - View.Bytes);
    if (View.Ends == 0) {
        return View.Size;
    }
    return static_cast<std::size_t>(TakeFirstEnd(Block, View.Ends) - View.Bytes);
}

// Views the scanner's window from window index At on, moving the window to
// Position first when it does not hold it.
template <typename TStep>
inline std::size_t ViewAt(TLineScanner& Scanner, std::uint64_t Position, TWindowView& View) {
    if (!WindowHolds(Scanner, Position)) {
        FillWindow(Scanner, Position);
    }
    const auto At = static_cast<std::size_t>(Position - Scanner.WindowStart);
    ViewWindow<TStep>(Scanner, At, View);
    return At;
}

// Views the end of the input: an empty window at the limit.
template <typename TStep>
inline std::size_t ViewInputEnd(TLineScanner& Scanner, TWindowView& View) {
    if (Scanner.WindowStart != Scanner.Limit || Scanner.WindowSize != 0) {
        FillWindow(Scanner, Scanner.Limit);
    }
    ViewWindow<TStep>(Scanner, 0, View);
    return View.Size;
}

// Views the window from the end of a piece that a slow way took, the
// separator or line end at End, or the input's end: returns its window
// index, the window's size at the input's end.
template <typename TStep>
inline std::size_t ViewPieceEnd(TLineScanner& Scanner, std::uint64_t End, TWindowView& View) {
    if (End >= Scanner.Limit) {
        return ViewInputEnd<TStep>(Scanner, View);
    }
    const std::size_t At = ViewAt<TStep>(Scanner, End, View);
    // The piece end found is the one at At itself.
    TakePieceEnd<TStep>(View);
    return At;
}
} // namespace kolvanta
