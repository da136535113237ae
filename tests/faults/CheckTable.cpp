// Checks an output table in one pass, in blocks, whatever its size: every
// line ends in CR LF, no CR or LF stands anywhere else, and every line has
// the same length in bytes. Prints the line count and the line length, or
// says what is wrong and fails.
//
// Usage: kolvanta_check_table FILE
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int ArgCount, char** ArgValues) {
    if (ArgCount != 2) {
        std::fprintf(stderr, "usage: kolvanta_check_table FILE\n");
        return 2;
    }
    std::ifstream In(ArgValues[1], std::ios::binary);
    if (!In) {
        std::fprintf(stderr, "cannot open %s\n", ArgValues[1]);
        return 2;
    }
    std::vector<char> Block(1 << 20);
    std::uint64_t Offset = 0;
    std::uint64_t LineCount = 0;
    std::uint64_t LineLength = 0;
    std::uint64_t FirstLength = 0;
    bool AfterCr = false;
    while (In) {
        In.read(Block.data(), static_cast<std::streamsize>(Block.size()));
        const auto Got = static_cast<std::size_t>(In.gcount());
        for (std::size_t Index = 0; Index < Got; ++Index, ++Offset) {
            const char Byte = Block[Index];
            if (AfterCr != (Byte == '\n')) {
                std::fprintf(stderr, "byte %llu: %s\n", static_cast<unsigned long long>(Offset),
                             AfterCr ? "CR without LF" : "LF without CR");
                return 1;
            }
            if (Byte == '\n') {
                if (LineCount == 0) {
                    FirstLength = LineLength;
                } else if (LineLength != FirstLength) {
                    std::fprintf(stderr, "line %llu has %llu bytes, line 1 has %llu\n",
                                 static_cast<unsigned long long>(LineCount + 1),
                                 static_cast<unsigned long long>(LineLength),
                                 static_cast<unsigned long long>(FirstLength));
                    return 1;
                }
                ++LineCount;
                LineLength = 0;
                AfterCr = false;
            } else if (Byte == '\r') {
                AfterCr = true;
            } else {
                ++LineLength;
            }
        }
    }
    if (AfterCr || LineLength != 0) {
        std::fprintf(stderr, "the last line does not end in CR LF\n");
        return 1;
    }
    std::printf("%llu %llu\n", static_cast<unsigned long long>(LineCount),
                static_cast<unsigned long long>(FirstLength));
    return 0;
}
