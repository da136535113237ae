// Quoted values kept whole (KOLVANTA_QUOTES=csv): the slow ways of the scan
// loop's quoted kind (table/LineScanner.h). A field whose first byte after
// the blanks its trimming removes is a double quote runs to its closing
// quote, a quote that no other follows. Separators and line ends inside
// belong to the value; each doubled quote stands for one, and each line
// break (CR LF counted once) becomes one blank, so that a record stays one
// line of the table. What follows the closing quote up to the separator or
// the line end is kept after the value, its trailing blanks dropped (all of
// it when it is blank), as the trimming of any value drops them. A quote
// that is never closed runs to the end of the input: its limit, or a
// Ctrl-Z, which ends the input inside quotes too.
//
// A value that ends within the window is handed over from it, or freed of
// its quotes and line breaks in the scanner's room for unquoted values; a
// longer one stays in the input, and the sink reads it in pieces
// (table/LongValueText.h) through FreeQuotedPiece.
#pragma once
#include "table/LongValueText.h"
#include "table/ScanWindow.h"
#include "table/ValueCleaner.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
struct TQuotedValue {
    // The value: Value when its bytes end in the window, else Text (Long).
    std::string_view Value;
    TLongValueText Text;
    bool Long = false;
    // Its separator or line end, or the input's end.
    std::uint64_t End = 0;
    // False when the input ends before its closing quote.
    bool Closed = true;
};

// The quoted value whose opening quote stands at QuoteAt, scanned to its
// end. Value is valid until the scanner's next use; a failed read throws as
// ReadExactly.
TQuotedValue TakeQuotedValue(TLineScanner& Scanner, std::uint64_t QuoteAt);

// Where the piece of a line from PieceStart, which ends at PieceEnd or
// runs past the window there, opens a quoted value: the position of its
// quote, or NoPosition. A piece that runs past the window is looked at only
// when it starts the window, as the scan slides the window to it first.
std::uint64_t FindOpeningQuote(TLineScanner& Scanner, std::uint64_t PieceStart,
                               std::uint64_t PieceEnd);

// What the scan loop goes on with after a quoted value: its end (the
// separator or line end after it, or the input's end), NoPosition when the
// piece opens none; and its quote when the input's end left it open.
struct TQuotedPiece {
    std::uint64_t End = NoPosition;
    std::uint64_t OpenQuoteAt = NoPosition;
};

// The quoted value that the piece from PieceStart opens, if it opens one,
// handed to the sink in Column unless it is empty: out of the scan loop,
// which only counts the piece, and keeps what it holds in registers.
template <typename TSink>
[[gnu::noinline]] TQuotedPiece TakeQuotedPiece(TLineScanner& Scanner, std::uint64_t PieceStart,
                                               std::uint64_t PieceEnd, std::size_t Column,
                                               TSink& Sink) {
    TQuotedPiece Piece;
    const std::uint64_t QuoteAt = FindOpeningQuote(Scanner, PieceStart, PieceEnd);
    if (QuoteAt == NoPosition) {
        return Piece;
    }
    TQuotedValue Quoted = TakeQuotedValue(Scanner, QuoteAt);
    if (Quoted.Long) {
        if (!IsEmptyLongValue(Quoted.Text)) {
            Sink.TakeLongValue(Column, Quoted.Text);
        }
    } else if (!Quoted.Value.empty()) {
        Sink.TakeValue(Column, Quoted.Value);
    }
    Piece.End = Quoted.End;
    Piece.OpenQuoteAt = Quoted.Closed ? NoPosition : QuoteAt;
    return Piece;
}

// Frees in place Size quoted bytes: each doubled quote gives one and each
// line break one blank. QuoteKept and CrKept carry what the bytes before
// them left open (a quote kept, whose pair may come next; a CR made a
// blank, whose LF may come next). Returns the bytes kept.
std::size_t FreeQuotedBytes(char* Bytes, std::size_t Size, bool& QuoteKept, bool& CrKept);

// Frees in place the Size raw bytes of a long quoted value's text read at
// Position: those before its closing quote as FreeQuotedBytes does, the
// closing quote goes, and those after it stay. Returns the bytes kept.
std::size_t FreeQuotedPiece(const TLongValueText& Text, char* Bytes, std::uint64_t Position,
                            std::size_t Size, bool& QuoteKept, bool& CrKept);
} // namespace kolvanta
