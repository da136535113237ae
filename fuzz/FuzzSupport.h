// What the fuzz targets share: the property check that turns a broken
// promise into a crash libFuzzer records, a scratch folder for targets that
// need real files (on top of the tests' TestFiles.h), and a reading of line
// ends that is written apart from the text streams, so that the streams can
// be held against it.
#pragma once
#include "TestFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kolvanta::fuzz {
// A property that does not hold ends the process with a message, which
// libFuzzer takes as a finding and the replay as a failed test.
inline void CheckProperty(bool Holds, const char* What) {
    if (!Holds) {
        std::fprintf(stderr, "property broken: %s\n", What);
        std::abort();
    }
}

inline std::string_view ViewBytes(const std::uint8_t* Data, std::size_t Size) {
    return {reinterpret_cast<const char*>(Data), Size};
}

// True when Piece lies inside Whole (an empty piece lies anywhere).
inline bool IsPieceOf(std::string_view Piece, std::string_view Whole) {
    if (Piece.empty()) {
        return true;
    }
    const auto Begin = reinterpret_cast<std::uintptr_t>(Whole.data());
    const auto PieceBegin = reinterpret_cast<std::uintptr_t>(Piece.data());
    return PieceBegin >= Begin && PieceBegin + Piece.size() <= Begin + Whole.size();
}

// The path of a file named Name inside a scratch folder of this process,
// which is removed when the process ends normally. Parallel fuzzing jobs
// each get their own.
inline std::string ScratchFile(std::string_view Name) {
    static const testing_support::TScratchDir Folder("kolvanta-fuzz-");
    return (Folder.Dir() / Name).string();
}

// Writes the whole file; a failure is a broken property.
inline void WriteWholeFile(const std::string& Name, std::string_view Bytes) {
    CheckProperty(testing_support::WriteFileBytes(Name, Bytes), "the scratch file can be written");
}

// Reads the whole file; a file that cannot be opened is a broken property.
inline std::string ReadWholeFile(const std::string& Name) {
    std::optional<std::string> Bytes = testing_support::TryReadFileBytes(Name);
    CheckProperty(Bytes.has_value(), "the scratch file can be read back");
    return std::move(*Bytes);
}

// The line end that stands at Pos, with the lines as the input rules cut
// them: LF, CR, or CR LF taken as one; 0 at the end of the text.
inline std::size_t MeasureLineEnd(std::string_view Text, std::size_t Pos) {
    if (Pos >= Text.size()) {
        return 0;
    }
    if (Text[Pos] == '\n') {
        return 1;
    }
    if (Text[Pos] == '\r') {
        return Pos + 1 < Text.size() && Text[Pos + 1] == '\n' ? 2 : 1;
    }
    return 0;
}

// The bytes the input consists of: everything before the first Ctrl-Z.
inline std::string_view CutAtCtrlZ(std::string_view Bytes) {
    return Bytes.substr(0, Bytes.find('\x1A'));
}

// The lines of an input, by plain string searches: cut before Ctrl-Z, then
// at every line end; a last line without a line end counts, an empty text
// after the last line end does not.
inline std::vector<std::string_view> CutIntoLines(std::string_view Bytes) {
    const std::string_view Text = CutAtCtrlZ(Bytes);
    std::vector<std::string_view> Lines;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const std::size_t End = std::min(Text.find_first_of("\r\n", Pos), Text.size());
        Lines.push_back(Text.substr(Pos, End - Pos));
        Pos = End + MeasureLineEnd(Text, End);
    }
    return Lines;
}
} // namespace kolvanta::fuzz
