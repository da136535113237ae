// Scratch folders and whole files taken as bytes: what the unit tests and
// the fuzz targets share. Portable C++ only and no test framework, so that
// every system's tests and every fuzz build can include it.
#pragma once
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
} // namespace kolvanta::testing_support
