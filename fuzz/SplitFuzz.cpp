// Line splitting on any bytes. The first byte picks the separator (1 to
// 127, as the command line allows), the rest is a line, trimmed as the
// record reader trims it. The values are held against a second cutting done
// here with plain searches: cut at every separator byte, drop the one empty
// piece after a separator that ends the line, trim each piece, then free a
// piece framed by double quotes of them. For a line without double quotes
// the values joined by the separator give back the line with the blanks
// around each piece removed.
#include "FuzzSupport.h"
#include "table/BlankTrimmer.h"
#include "table/FieldSplitter.h"
#include "table/TableModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
using kolvanta::fuzz::CheckProperty;

std::vector<std::string_view> CutAtSeparators(std::string_view Line, char Separator) {
    std::vector<std::string_view> Pieces;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Found = Line.find(Separator, Start);
        if (Found == std::string_view::npos) {
            Pieces.push_back(Line.substr(Start));
            break;
        }
        Pieces.push_back(Line.substr(Start, Found - Start));
        Start = Found + 1;
    }
    if (Pieces.size() > 1 && Pieces.back().empty()) {
        Pieces.pop_back();
    }
    return Pieces;
}

// A value framed by double quotes loses them, and inside, each pair of
// double quotes read from the left stands for one.
std::string RemoveQuotes(std::string_view Value) {
    if (Value.size() < 2 || Value.front() != '"' || Value.back() != '"') {
        return std::string(Value);
    }
    const std::string_view Inner = Value.substr(1, Value.size() - 2);
    std::string Plain;
    for (std::size_t Index = 0; Index < Inner.size(); ++Index) {
        Plain.push_back(Inner[Index]);
        if (Inner[Index] == '"' && Index + 1 < Inner.size() && Inner[Index + 1] == '"') {
            ++Index;
        }
    }
    return Plain;
}

void CheckJoinedValues(std::string_view Line, char Separator, const kolvanta::TFields& Record,
                       const std::vector<std::string_view>& Pieces) {
    std::string Joined;
    std::string Expected;
    for (std::size_t Index = 0; Index < Record.Values.size(); ++Index) {
        if (Index > 0) {
            Joined.push_back(Separator);
            Expected.push_back(Separator);
        }
        Joined.append(Record.Values[Index]);
        Expected.append(kolvanta::TrimBlanks(Pieces[Index]));
        CheckProperty(kolvanta::fuzz::IsPieceOf(Record.Values[Index], Line),
                      "without quotes every value is a piece of the line");
    }
    CheckProperty(Joined == Expected,
                  "the values joined give back the line without the blanks around each piece");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size == 0) {
        return 0;
    }
    const char Separator = static_cast<char>(Data[0] % 127 + 1);
    const std::string_view Line =
        kolvanta::TrimBlanksUntil(kolvanta::fuzz::ViewBytes(Data + 1, Size - 1), Separator);
    if (Line.empty()) {
        return 0; // the reader passes over an empty line and never splits it
    }
    kolvanta::TFields Record;
    // A record left from an earlier line must not show through.
    Record.Values.assign(3, "stale");
    Record.Unquoted = "stale";
    kolvanta::SplitLine(Line, Separator, Record);

    const std::vector<std::string_view> Pieces = CutAtSeparators(Line, Separator);
    CheckProperty(!Record.Values.empty(), "every line gives at least one value");
    CheckProperty(Record.Values.size() == Pieces.size(),
                  "one value for each piece between separators, the empty last one dropped");
    for (std::size_t Index = 0; Index < Pieces.size(); ++Index) {
        const std::string_view Value = Record.Values[Index];
        CheckProperty(Value == RemoveQuotes(kolvanta::TrimBlanks(Pieces[Index])),
                      "each value is its piece, trimmed and freed of framing quotes");
        CheckProperty(kolvanta::fuzz::IsPieceOf(Value, Line) ||
                          kolvanta::fuzz::IsPieceOf(Value, Record.Unquoted),
                      "a value lies in the line or in the record's own room");
    }
    if (Line.find('"') == std::string_view::npos) {
        CheckJoinedValues(Line, Separator, Record, Pieces);
    }
    return 0;
}
