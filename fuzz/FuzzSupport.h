// What the fuzz targets share: the property check that turns a broken
// promise into a crash libFuzzer records, a scratch folder for targets that
// need real files, and a reading of line ends that is written apart from the
// text streams, so that the streams can be held against it.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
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

// One folder per process under the system's temporary folder, removed when
// the process ends normally. Parallel fuzzing jobs each get their own.
class TScratchFolder {
  public:
    TScratchFolder() {
        std::random_device Random;
        const auto Base = std::filesystem::temp_directory_path();
        for (int Attempt = 0; Attempt < 100; ++Attempt) {
            const std::filesystem::path Candidate =
                Base / ("kolvanta-fuzz-" + std::to_string(Random()) + std::to_string(Random()));
            if (std::filesystem::create_directory(Candidate)) {
                Path = Candidate;
                return;
            }
        }
        CheckProperty(false, "a scratch folder can be created");
    }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;
    ~TScratchFolder() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    std::string File(std::string_view Name) const { return (Path / Name).string(); }

  private:
    std::filesystem::path Path;
};

inline const TScratchFolder& Scratch() {
    static const TScratchFolder Folder;
    return Folder;
}

inline void WriteWholeFile(const std::string& Name, std::string_view Bytes) {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    CheckProperty(Out.good(), "the scratch file can be written");
}

inline std::string ReadWholeFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    CheckProperty(In.good(), "the scratch file can be read back");
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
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
