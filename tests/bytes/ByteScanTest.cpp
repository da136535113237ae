// The word and block searches against a search one byte at a time: a hit
// at every offset of a block or a span, among bytes that differ from the
// ones sought in one bit only, and a hit just past the end that must not
// be found.
#include "bytes/ByteScan.h"

#include "convert/BlockStepChoice.h"

#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace kolvanta {
namespace {
// Bytes next to the ones sought: each differs from one of them in the high
// bit or the lowest bits.
std::vector<char> Decoys(const std::vector<char>& Sought) {
    std::vector<char> Near;
    for (const char Byte : Sought) {
        for (const unsigned Flip : {0x80u, 0x01u, 0x02u, 0x10u}) {
            const char Decoy = static_cast<char>(static_cast<unsigned char>(Byte) ^ Flip);
            bool IsSought = false;
            for (const char Other : Sought) {
                IsSought = IsSought || Other == Decoy;
            }
            if (!IsSought) {
                Near.push_back(Decoy);
            }
        }
    }
    return Near;
}

std::uint64_t MatchOneByOne(const char* Block, const std::vector<char>& Sought) {
    std::uint64_t Mask = 0;
    for (int Index = 0; Index < 64; ++Index) {
        for (const char Byte : Sought) {
            if (Block[Index] == Byte) {
                Mask |= std::uint64_t{1} << Index;
            }
        }
    }
    return Mask;
}

// The sets the scans look for: a separator with the line ends, and
// separators among them, above 0x7F and at the ends of the byte range.
const std::vector<std::vector<char>> SoughtSets = {
    {';', '\n', '\r', 0x1A},    {'\t', '\n', '\r', 0x1A},         {'\xA0', '\n', '\r', 0x1A},
    {'\xFF', '\n', '\r', 0x1A}, {'\x80', '\x7F', '\x01', '\x00'}, {'\n', '\n', '\r', 0x1A},
};

TEST(MatchBlock64, FindsEveryByteAtEveryOffset) {
    for (const std::vector<char>& Sought : SoughtSets) {
        const std::vector<char> Near = Decoys(Sought);
        for (std::size_t Which = 0; Which < Sought.size(); ++Which) {
            // Offset 64 is the first byte after the block.
            for (std::size_t Offset = 0; Offset <= 64; ++Offset) {
                SCOPED_TRACE(testing::Message()
                             << "byte " << static_cast<int>(Sought[Which]) << " at " << Offset);
                std::vector<char> Bytes(128);
                for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
                    Bytes[Index] = Near[(Index + Offset) % Near.size()];
                }
                Bytes[Offset] = Sought[Which];
                const std::uint64_t Mask =
                    MatchBlock64(Bytes.data(), Sought[0], Sought[1], Sought[2], Sought[3]);
                EXPECT_EQ(Mask, MatchOneByOne(Bytes.data(), Sought));
                EXPECT_EQ(Mask, Offset < 64 ? std::uint64_t{1} << Offset : 0);
            }
        }
    }
}

TEST(MatchBlock64, AgreesOnBlocksFullOfHits) {
    std::mt19937 Random(64);
    for (const std::vector<char>& Sought : SoughtSets) {
        const std::vector<char> Near = Decoys(Sought);
        for (int Round = 0; Round < 200; ++Round) {
            std::vector<char> Bytes(64);
            for (char& Byte : Bytes) {
                Byte = Random() % 3 == 0 ? Sought[Random() % Sought.size()]
                                         : Near[Random() % Near.size()];
            }
            EXPECT_EQ(MatchBlock64(Bytes.data(), Sought[0], Sought[1], Sought[2], Sought[3]),
                      MatchOneByOne(Bytes.data(), Sought));
        }
    }
}

// Every block step's test of a block for the scans' piece ends (the line
// ends and a separator), which the AVX2 step makes with other vectors than
// the bytes sought, against the bytes one by one: every byte value at
// every place of a block, for every separator byte, on the steps this
// processor runs.
template <BlockStep TStep> void ExpectLineEndsOrAtEveryByte() {
    for (int Separator = 0; Separator < 256; ++Separator) {
        const char Sep = static_cast<char>(Separator);
        for (int Shift = 0; Shift < 256; Shift += 61) {
            std::vector<char> Bytes(256 + 64);
            for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
                Bytes[Index] = static_cast<char>((Index + static_cast<std::size_t>(Shift)) % 256);
            }
            for (std::size_t Block = 0; Block < 256; Block += 64) {
                SCOPED_TRACE(testing::Message() << "separator " << Separator << ", bytes from "
                                                << (Block + static_cast<std::size_t>(Shift)) % 256);
                EXPECT_EQ(TStep::MatchLineEndsOr(Bytes.data() + Block, Sep),
                          MatchOneByOne(Bytes.data() + Block, {Sep, '\n', '\r', CtrlZ}));
            }
        }
    }
}

TEST(MatchLineEndsOr, AgreesWithTheBytesOneByOneAtEveryStep) {
    ExpectLineEndsOrAtEveryByte<TBaselineStep>();
#if KOLVANTA_AVX2_STEP
    if (ProcessorRunsAvx2()) {
        ExpectLineEndsOrAtEveryByte<TAvx2Step>();
    }
#endif
#if KOLVANTA_AVX512_STEP
    if (ProcessorRunsAvx512()) {
        ExpectLineEndsOrAtEveryByte<TAvx512Step>();
    }
#endif
}

const char* FindOneByOne(const char* Start, const char* Stop, const std::vector<char>& Sought) {
    for (const char* Scan = Start; Scan != Stop; ++Scan) {
        for (const char Byte : Sought) {
            if (*Scan == Byte) {
                return Scan;
            }
        }
    }
    return Stop;
}

// Spans of every length from 0 to 64 at every alignment of a word, with
// the byte sought at every offset in them, just past their end, or nowhere.
template <typename TFind>
void ExpectFindsLikeOneByOne(const std::vector<char>& Sought, const std::vector<char>& Near,
                             TFind Find) {
    for (std::size_t Start = 0; Start < 8; ++Start) {
        for (std::size_t Length = 0; Length <= 64; ++Length) {
            for (std::size_t Hit = 0; Hit <= Length + 1; ++Hit) {
                std::vector<char> Bytes(Start + Length + 16);
                for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
                    Bytes[Index] = Near[(Index * 7 + Length) % Near.size()];
                }
                // Hit Length is the byte right after the span; Length + 1
                // puts none anywhere.
                if (Hit <= Length) {
                    Bytes[Start + Hit] = Sought[(Hit + Length) % Sought.size()];
                }
                const char* const First = Bytes.data() + Start;
                const char* const Stop = First + Length;
                const char* const Found = Find(First, Stop);
                ASSERT_EQ(Found, FindOneByOne(First, Stop, Sought))
                    << "start " << Start << ", length " << Length << ", hit " << Hit;
                ASSERT_EQ(Found - First, static_cast<std::ptrdiff_t>(std::min(Hit, Length)));
            }
        }
    }
}

TEST(FindByte, FindsTheFirstHitAtEveryOffset) {
    for (const char Byte : {';', '\t', '\0', '\x7F', '\x80', '\xA0', '\xFF'}) {
        SCOPED_TRACE(testing::Message() << "byte " << static_cast<int>(Byte));
        const std::vector<char> Sought = {Byte};
        ExpectFindsLikeOneByOne(
            Sought, Decoys(Sought),
            [Byte](const char* Start, const char* Stop) { return FindByte(Start, Stop, Byte); });
    }
}

TEST(FindLineEnd, FindsTheFirstLineEndAtEveryOffset) {
    const std::vector<char> Sought = {'\n', '\r', 0x1A};
    // Bytes below 0x1B that end no line make the quick word test answer
    // yes without a hit; the others differ from a line end in one bit.
    std::vector<char> Near = Decoys(Sought);
    for (const char Byte : {'\0', '\t', '\x0B', '\x0C', '\x19', '\x1B', ' '}) {
        Near.push_back(Byte);
    }
    ExpectFindsLikeOneByOne(Sought, Near, FindLineEnd);
}
} // namespace
} // namespace kolvanta
