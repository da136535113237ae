// The conversion target's plain model of quoted values kept whole
// (KOLVANTA_QUOTES=csv), written apart from the program and sharing only
// its blank set: the input, cut at its first Ctrl-Z, is read one record
// at a time, byte by byte. A record begins at a line start: its opening
// blanks are passed over as on any line, then field after field, each
// quoted when its first byte after its blanks is a quote; a quoted field
// reads to its closing quote, over separators and line ends, and the
// record ends at the first line end outside quotes. Then the record's text
// is trimmed at its end as a line is, and every field is cut off there.
#pragma once
#include "FuzzSupport.h"
#include "table/BlankTrimmer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolvanta::fuzz {
struct TQuotedRecords {
    // The values of every record that is not blank.
    std::vector<std::vector<std::string>> Rows;
    // The quote of a value that the input's end leaves open, and its line.
    std::uint64_t OpenQuoteAt = ~std::uint64_t{0};
    std::uint64_t OpenQuoteLine = 0;
};

struct TModelField {
    // Where it starts, after the separator in front of it; where its
    // separator or line end is; its closing quote, when it is quoted.
    std::size_t Start = 0;
    std::size_t End = 0;
    bool Quoted = false;
    std::size_t Close = std::string_view::npos;
    std::string Quoting;
};

inline bool IsModelLineEnd(char Byte) {
    return Byte == '\n' || Byte == '\r';
}

// The first separator or line end from Pos on, or the text's end.
inline std::size_t FindModelFieldEnd(std::string_view Text, std::size_t Pos, char Separator) {
    const bool Separates = !IsModelLineEnd(Separator) && Separator != '\x1A';
    while (Pos < Text.size() && !IsModelLineEnd(Text[Pos]) &&
           !(Separates && Text[Pos] == Separator)) {
        ++Pos;
    }
    return Pos;
}

// The blanks that open a line: characters, whatever bytes they hold, up
// to one that begins with the separator.
inline std::size_t SkipModelLineBlanks(std::string_view Text, std::size_t Pos, char Separator) {
    std::size_t LineEnd = Pos;
    while (LineEnd < Text.size() && !IsModelLineEnd(Text[LineEnd])) {
        ++LineEnd;
    }
    while (Pos < LineEnd && Text[Pos] != Separator) {
        const std::size_t Length = BlankLengthAt(Text.substr(Pos, LineEnd - Pos));
        if (Length == 0) {
            break;
        }
        Pos += Length;
    }
    return Pos;
}

// A field's own blanks, characters within the field.
inline std::size_t SkipModelFieldBlanks(std::string_view Text, std::size_t Pos, char Separator) {
    const std::size_t End = FindModelFieldEnd(Text, Pos, Separator);
    while (Pos < End) {
        const std::size_t Length = BlankLengthAt(Text.substr(Pos, End - Pos));
        if (Length == 0) {
            break;
        }
        Pos += Length;
    }
    return Pos;
}

// The quoted bytes from Pos on into Quoting, a doubled quote as one and a
// line break (CR LF once) as a blank; the closing quote's position, or npos.
inline std::size_t ReadModelQuoting(std::string_view Text, std::size_t Pos, std::string& Quoting) {
    while (Pos < Text.size()) {
        const char Byte = Text[Pos];
        const bool Next = Pos + 1 < Text.size();
        if (Byte == '"') {
            if (!Next || Text[Pos + 1] != '"') {
                return Pos;
            }
            Quoting += '"';
            Pos += 2;
        } else if (IsModelLineEnd(Byte)) {
            Quoting += ' ';
            Pos += Byte == '\r' && Next && Text[Pos + 1] == '\n' ? 2 : 1;
        } else {
            Quoting += Byte;
            ++Pos;
        }
    }
    return std::string_view::npos;
}

// The value of a field whose text ends at Cut at the latest.
inline std::string ModelValue(std::string_view Text, const TModelField& Field, std::size_t Cut) {
    const std::size_t End = std::min(Field.End, Cut);
    if (!Field.Quoted) {
        return std::string(TrimBlanks(Text.substr(Field.Start, End - Field.Start)));
    }
    std::string Value = Field.Quoting;
    if (Field.Close != std::string_view::npos && End > Field.Close + 1) {
        // After the closing quote: kept up to its trailing blanks.
        const std::string_view Tail = Text.substr(Field.Close + 1, End - Field.Close - 1);
        const std::string_view Kept = TrimBlanks(Tail);
        if (!Kept.empty()) {
            Value +=
                Tail.substr(0, static_cast<std::size_t>(Kept.data() - Tail.data()) + Kept.size());
        }
    }
    return Value;
}

// The number of the line Pos lies in, from 1.
inline std::uint64_t ModelLineNumber(std::string_view Text, std::size_t Pos) {
    std::uint64_t Line = 1;
    for (std::size_t At = 0; At < Pos; ++At) {
        if (Text[At] == '\r' || (Text[At] == '\n' && (At == 0 || Text[At - 1] != '\r'))) {
            ++Line;
        }
    }
    return Line;
}

// The fields of the record at the line start Pos; Pos is left at its line
// end or the text's end, OpenAt at a quote never closed (else npos).
inline std::vector<TModelField> ReadModelFields(std::string_view Text, std::size_t& Pos,
                                                char Separator, std::size_t& OpenAt) {
    std::vector<TModelField> Fields;
    std::size_t At = SkipModelLineBlanks(Text, Pos, Separator);
    for (;;) {
        TModelField Field;
        Field.Start = At;
        const std::size_t First = SkipModelFieldBlanks(Text, At, Separator);
        std::size_t TailFrom = At;
        // A quote that is the separator cuts and opens nothing.
        if (First < Text.size() && Text[First] == '"' && Separator != '"') {
            Field.Quoted = true;
            Field.Close = ReadModelQuoting(Text, First + 1, Field.Quoting);
            const bool Open = Field.Close == std::string_view::npos;
            OpenAt = Open ? First : OpenAt;
            TailFrom = Open ? Text.size() : Field.Close + 1;
        }
        Field.End = FindModelFieldEnd(Text, TailFrom, Separator);
        Fields.push_back(Field);
        if (Field.End == Text.size() || IsModelLineEnd(Text[Field.End])) {
            Pos = Field.End;
            return Fields;
        }
        At = Field.End + 1;
    }
}

// Comment: the byte that makes a line where a record would begin a comment,
// passed over to its line end; 256 for none.
inline TQuotedRecords ReadQuotedRecords(std::string_view Input, char Separator,
                                        unsigned Comment = 256) {
    const std::string_view Text = CutAtCtrlZ(Input);
    TQuotedRecords Records;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        if (static_cast<unsigned char>(Text[Pos]) == Comment) {
            while (Pos < Text.size() && !IsModelLineEnd(Text[Pos])) {
                ++Pos;
            }
            continue;
        }
        const std::size_t LineStart = Pos;
        std::size_t OpenAt = std::string_view::npos;
        const std::vector<TModelField> Fields = ReadModelFields(Text, Pos, Separator, OpenAt);
        const bool Open = OpenAt != std::string_view::npos;
        std::size_t Cut = Text.size();
        if (Open) {
            Records.OpenQuoteAt = OpenAt;
            Records.OpenQuoteLine = ModelLineNumber(Text, OpenAt);
        } else {
            // Trimmed at its end as a line, its separators in blanks too.
            const std::string_view Kept = TrimBlanks(Text.substr(LineStart, Pos - LineStart));
            Pos = Pos < Text.size() ? Pos + 1 : Pos;
            if (Kept.empty()) {
                continue;
            }
            Cut = static_cast<std::size_t>(Kept.data() - Text.data()) + Kept.size();
        }
        std::vector<std::string>& Values = Records.Rows.emplace_back();
        for (const TModelField& Field : Fields) {
            // A field that starts where the trimmed text ends adds nothing.
            if (Field.Start < Cut || Values.empty()) {
                Values.push_back(ModelValue(Text, Field, Cut));
            }
        }
        if (Open) {
            break;
        }
    }
    return Records;
}
} // namespace kolvanta::fuzz
