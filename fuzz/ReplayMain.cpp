// Runs a fuzz target without libFuzzer: every file named on the command
// line, and every file inside a folder named there, is handed to the target
// once, in name order. A broken property aborts the run, so a corpus replays
// as a plain test under any compiler.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {
std::vector<std::filesystem::path> ListInputs(const std::filesystem::path& Path) {
    std::vector<std::filesystem::path> Inputs;
    if (std::filesystem::is_directory(Path)) {
        for (const auto& Entry : std::filesystem::directory_iterator(Path)) {
            if (Entry.is_regular_file()) {
                Inputs.push_back(Entry.path());
            }
        }
        std::sort(Inputs.begin(), Inputs.end());
    } else if (std::filesystem::is_regular_file(Path)) {
        Inputs.push_back(Path);
    }
    return Inputs;
}
} // namespace

int main(int ArgCount, char** ArgValues) {
    std::size_t InputCount = 0;
    for (int Index = 1; Index < ArgCount; ++Index) {
        const std::vector<std::filesystem::path> Inputs = ListInputs(ArgValues[Index]);
        if (Inputs.empty()) {
            std::fprintf(stderr, "no input found at %s\n", ArgValues[Index]);
            return 1;
        }
        for (const std::filesystem::path& Input : Inputs) {
            std::fprintf(stderr, "replaying %s\n", Input.string().c_str());
            const std::string Bytes = kolvanta::fuzz::ReadWholeFile(Input.string());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.data()),
                                   Bytes.size());
            ++InputCount;
        }
    }
    if (InputCount == 0) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER_OR_FILE...\n", ArgValues[0]);
        return 1;
    }
    std::fprintf(stderr, "%zu inputs replayed, every property held\n", InputCount);
    return 0;
}
