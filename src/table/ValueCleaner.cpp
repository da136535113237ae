#include "table/ValueCleaner.h"

#include "table/BlankTrimmer.h"

#include <cstring>

namespace kolvanta {
std::string_view UnquoteValue(std::string_view Value, char* Unquoted) {
    if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') {
        return Value;
    }
    const std::string_view Inner = Value.substr(1, Value.size() - 2);
    std::size_t Quote = Inner.find('"');
    if (Quote == std::string_view::npos) {
        return Inner;
    }
    std::size_t Length = 0;
    std::size_t Done = 0;
    // Moved, not copied: Unquoted may overlap the value it is read from.
    const auto Keep = [&](std::size_t From, std::size_t Count) {
        std::memmove(Unquoted + Length, Inner.data() + From, Count);
        Length += Count;
    };
    while (Quote != std::string_view::npos) {
        const bool Doubled = Quote + 1 < Inner.size() && Inner[Quote + 1] == '"';
        Keep(Done, Quote + 1 - Done);
        Done = Quote + (Doubled ? 2 : 1);
        Quote = Inner.find('"', Done);
    }
    Keep(Done, Inner.size() - Done);
    return std::string_view(Unquoted, Length);
}

// Most values are empty or have plain edges, and need neither trimming nor
// unquoting; they are taken as they are.
std::string_view CleanValue(std::string_view Piece, char* Unquoted, bool& Blank) {
    if (Piece.empty()) {
        Blank = true;
        return Piece;
    }
    if (HasPlainEdges(Piece.front(), Piece.back())) {
        Blank = false;
        return Piece;
    }
    const std::string_view Trimmed = TrimBlanks(Piece);
    Blank = Trimmed.empty();
    return UnquoteValue(Trimmed, Unquoted);
}
} // namespace kolvanta
