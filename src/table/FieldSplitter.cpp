#include "table/FieldSplitter.h"

#include "table/BlankTrimmer.h"
#include "textfile/ByteScan.h"

namespace kolvanta {
std::string_view UnquoteValue(std::string_view Value, std::string& Unquoted) {
    if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') {
        return Value;
    }
    const std::string_view Inner = Value.substr(1, Value.size() - 2);
    std::size_t Quote = Inner.find('"');
    if (Quote == std::string_view::npos) {
        return Inner;
    }
    const std::size_t Start = Unquoted.size();
    std::size_t Done = 0;
    while (Quote != std::string_view::npos) {
        const bool Doubled = Quote + 1 < Inner.size() && Inner[Quote + 1] == '"';
        Unquoted.append(Inner.substr(Done, Quote + 1 - Done));
        Done = Quote + (Doubled ? 2 : 1);
        Quote = Inner.find('"', Done);
    }
    Unquoted.append(Inner.substr(Done));
    return std::string_view(Unquoted).substr(Start);
}

namespace {
bool IsPlainAscii(char Byte) {
    return Byte > ' ' && Byte < 0x7F;
}
} // namespace

// Most values are empty or start and end with a visible ASCII character, and
// need neither trimming nor unquoting; they are taken as they are.
std::string_view CleanValue(std::string_view Piece, std::string& Unquoted, bool& Blank) {
    if (Piece.empty()) {
        Blank = true;
        return Piece;
    }
    if (IsPlainAscii(Piece.front()) && IsPlainAscii(Piece.back()) && Piece.front() != '"') {
        Blank = false;
        return Piece;
    }
    const std::string_view Trimmed = TrimBlanks(Piece);
    Blank = Trimmed.empty();
    return UnquoteValue(Trimmed, Unquoted);
}

void SplitLine(std::string_view Line, char Separator, TFields& Record) {
    Record.Values.clear();
    Record.Unquoted.clear();
    // Unquoted values are never longer than the line, so once it has room
    // for the line, views into it stay put while the line is split.
    if (Record.Unquoted.capacity() < Line.size()) {
        Record.Unquoted.reserve(Line.size());
    }
    // One pass over the line, eight bytes at a time: every separator found
    // ends the value that began after the previous one.
    const char* Start = Line.data();
    const char* Scan = Line.data();
    const char* const Stop = Line.data() + Line.size();
    const auto CutAt = [&](const char* End) {
        bool Blank = false;
        Record.Values.push_back(
            CleanValue(std::string_view(Start, static_cast<std::size_t>(End - Start)),
                       Record.Unquoted, Blank));
        Start = End + 1;
    };
    for (; Stop - Scan >= 8; Scan += 8) {
        for (std::uint64_t Mask = MatchBytes(LoadWord(Scan), Separator); Mask != 0;
             Mask = DropFirstMatch(Mask)) {
            CutAt(Scan + FirstMatch(Mask));
        }
    }
    for (; Scan != Stop; ++Scan) {
        if (*Scan == Separator) {
            CutAt(Scan);
        }
    }
    // A separator at the very end adds no empty value, but every line gives
    // at least one.
    if (Start != Stop || Record.Values.empty()) {
        CutAt(Stop);
    }
}
} // namespace kolvanta
