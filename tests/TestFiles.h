// Scratch folders, whole files taken as bytes, and a file read once through
// the program's copy of an input: what the unit tests and the fuzz targets
// share. Portable C++ only and no test framework, so that every system's
// tests and every fuzz build can include it.
#pragma once
#include "bytes/ByteSource.h"
#include "convert/InputCopy.h"
#include "textfile/TextStream.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace kolvanta::testing_support {
// A fresh folder of its own under the system's temporary folder.
inline std::filesystem::path MakeScratchDir(const std::string& Prefix) {
    std::random_device Random;
    for (;;) {
        const std::filesystem::path Dir =
            std::filesystem::temp_directory_path() / (Prefix + std::to_string(Random()));
        if (std::filesystem::create_directory(Dir)) {
            return Dir;
        }
    }
}

// A scratch folder that is removed, with everything in it, when it goes.
class TScratchDir {
  public:
    explicit TScratchDir(const std::string& Prefix) : Path(MakeScratchDir(Prefix)) {}
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    ~TScratchDir() {
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
    const std::filesystem::path& Dir() const { return Path; }

  private:
    std::filesystem::path Path;
};

// The whole file; nothing when it cannot be opened.
inline std::optional<std::string> TryReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// The whole file; empty when it cannot be read.
inline std::string ReadFileBytes(const std::filesystem::path& Path) {
    return TryReadFileBytes(Path).value_or(std::string());
}

// Replaces the file's contents with exactly these bytes; false when that
// fails.
inline bool WriteFileBytes(const std::filesystem::path& Path, std::string_view Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    return Out.good();
}

// A file of the given bytes, written and then read once through the copy
// that an input which cannot be read twice goes through.
struct TCopiedFile {
    TCopiedFile(const std::filesystem::path& Path, std::string_view Bytes) {
        Written = WriteFileBytes(Path, Bytes);
        if (!Written) {
            return;
        }
        TextStream In;
        Opened = OpenForReading(In, Path.string());
        if (Opened == TextResult::Ok) {
            Source = CopyInput(In, Copy);
            CloseStream(In);
        }
    }
    TCopiedFile(const TCopiedFile&) = delete;
    TCopiedFile& operator=(const TCopiedFile&) = delete;

    // False when the file could not be written.
    bool Written = false;
    // What opening the file written gave.
    TextResult Opened = TextResult::Ok;
    TInputCopy Copy;
    // The copy's bytes.
    TByteSource Source;
};
} // namespace kolvanta::testing_support
