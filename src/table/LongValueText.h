// The value of a piece longer than the window, which is never held whole:
// its bytes stay in the input, and the sink that takes it reads them in
// pieces of at most a window's size, freed of the quotes that frame it on
// the way, or asks only its length. Such a value need not be long itself:
// a piece of a few bytes framed by long runs of blanks gives one too.
//
// The sinks of the scan (table/LineScanner.h) take it in
// Sink.TakeLongValue(Column, Text), where it is never empty; Text is valid
// for the call only. A sink reads it with NextLongPiece until that returns
// false, or asks LongValueLength (first, as counting overwrites the last
// piece read).
#pragma once
#include "bytes/ByteSource.h"
#include "table/ScanWindow.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
struct TLongValueText {
    TByteSource Source;
    // Where the pieces are read: Room bytes, then ValuePadding more that may
    // be read (the scanner's room for unquoted values).
    char* Buffer = nullptr;
    std::size_t Room = 0;
    // The value's bytes in the input: the piece's kept text, without the
    // quotes that frame it when Framed. In a framed text each doubled quote
    // gives one.
    std::uint64_t Start = 0;
    std::uint64_t End = 0;
    bool Framed = false;
    // A quoted value kept whole (table/QuotedScan.h): before Closing, its
    // closing quote (NoPosition when it has none), each doubled quote gives
    // one and each line break one blank; the closing quote goes, and the
    // bytes after it stay.
    bool Quoted = false;
    std::uint64_t Closing = NoPosition;
    // The value's length in bytes, NoPosition until it is counted.
    std::uint64_t Length = NoPosition;
    // Where the next piece begins, and whether the byte in front of it was
    // a quote that the value kept, so that a quote there is the second of
    // a doubled pair.
    std::uint64_t Next = 0;
    bool QuoteKept = false;
    // And, in a quoted value, whether it was a CR made a blank, so that an
    // LF there goes with it.
    bool CrKept = false;
};

// The text of the kept bytes [KeptStart, KeptEnd) of a long piece, read
// through the scanner's room for unquoted values; framed when it begins and
// ends with a quote and has two bytes at least, as UnquoteValue frees it.
TLongValueText MakeLongValueText(TLineScanner& Scanner, std::uint64_t KeptStart,
                                 std::uint64_t KeptEnd);

// Whether the value is empty: the text was two quotes and nothing else.
inline bool IsEmptyLongValue(const TLongValueText& Text) {
    return Text.Start == Text.End;
}

// The value's length in bytes: its extent in the input, unless doubled
// quotes inside a framed text must be counted, in one read of it (the
// first time only). A failed read throws as ReadExactly.
std::uint64_t LongValueLength(TLongValueText& Text);

// The next piece of the value, from its first byte on: at most Room bytes,
// never empty, followed by ValuePadding readable bytes, and valid until the
// next call. False once the value has been read to its end. A piece may
// end inside a UTF-8 character; a doubled quote whose two bytes fall into
// two pieces still gives one quote. A failed read throws as ReadExactly.
bool NextLongPiece(TLongValueText& Text, std::string_view& Piece);

// Frees Size bytes in place of the doubled quotes of a framed text, the
// second quote of each pair going: QuoteKept says the byte before them was
// a quote that stays, and is left saying so of their last byte. Returns the
// bytes kept. UnquoteValue's rule, a piece at a time.
std::size_t DropDoubledQuotes(char* Bytes, std::size_t Size, bool& QuoteKept);
} // namespace kolvanta
