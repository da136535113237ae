// The byte searches the scans share. Every input byte passes through them,
// so they test a 64-bit word of eight bytes or a block of 64 at once, and
// single bytes only near a hit: what ends a line (one byte, a word, a block
// with a separator), a byte sought in a span, the block step of the scans
// (portable, AVX2 or AVX-512BW, chosen at run time), and the short copy of
// a value.
//
// Code compiled for a block step. The AVX2 and AVX-512 steps' block tests
// are inlined only into a function compiled for their processor; anywhere
// else the test is a call of its own, or does not compile. So every hot
// function that uses a step and that the compiler leaves out of line
// (noinline, or in a unit of its own) runs as TCompiledFor<TStep, &Body>::
// Call(Args...): a function that carries the step's target and into which
// Body, an always-inlined function of the same step, is compiled whole.
// Forgetting it compiles silently and runs the step's tests as calls (4 to
// 5 % more instructions, measured). A function compiled apart in a unit of
// its own is explicitly instantiated there for every step
// (KOLVANTA_EACH_BLOCK_STEP) and declared extern in its header. A new step
// is a step type (BlockStep), a TCompiledFor specialisation for its
// target and an entry in KOLVANTA_EACH_BLOCK_STEP here, and its TBlockStep
// with the processor's test (convert/BlockStepChoice.h) and its branch in
// RunGuarded (convert/WorkerPool.h).
#pragma once
#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The AVX2 and AVX-512 block steps need a compiler that builds single
// functions for another processor than the build's target (GCC, Clang) and
// an x86-64 one.
#if defined(__x86_64__) && defined(__GNUC__)
#define KOLVANTA_AVX2_STEP 1
#define KOLVANTA_AVX512_STEP 1
#include <immintrin.h>
#else
#define KOLVANTA_AVX2_STEP 0
#define KOLVANTA_AVX512_STEP 0
#endif

namespace kolvanta {
// The byte that ends the input wherever it stands.
inline constexpr char CtrlZ = 0x1A;

// What ends a line: LF, CR, or a Ctrl-Z, which ends the input as well. The
// word and block forms below test the same three bytes.
inline constexpr bool IsLineEnd(char Byte) {
    return Byte == '\n' || Byte == '\r' || Byte == CtrlZ;
}

inline constexpr std::uint64_t EveryByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7FULL;
inline constexpr std::uint64_t HighBits = ~LowBits;

inline std::uint64_t LoadWord(const char* Bytes) {
    std::uint64_t Word;
    std::memcpy(&Word, Bytes, sizeof Word);
    return Word;
}

// The high bit of every byte of Word that equals Byte, and no other bit.
inline std::uint64_t MatchBytes(std::uint64_t Word, char Byte) {
    const std::uint64_t Diff = Word ^ (EveryByte * static_cast<unsigned char>(Byte));
    return ~(((Diff & LowBits) + LowBits) | Diff | LowBits);
}

// The high bit of every byte of Word that ends a line.
inline std::uint64_t MatchLineEnds(std::uint64_t Word) {
    return MatchBytes(Word, '\n') | MatchBytes(Word, '\r') | MatchBytes(Word, CtrlZ);
}

// True when some byte of Word is below Limit (at most 0x80); it may also
// answer true when none is, so it serves only to skip words quickly.
inline bool MayHoldByteBelow(std::uint64_t Word, unsigned char Limit) {
    return ((Word - EveryByte * Limit) & ~Word & ~LowBits) != 0;
}

// Index of the first byte of Word whose high bit Mask sets, in memory order.
inline unsigned FirstMatch(std::uint64_t Mask) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<unsigned>(std::countr_zero(Mask)) / 8;
    } else {
        return static_cast<unsigned>(std::countl_zero(Mask)) / 8;
    }
}

// Mask without the match that FirstMatch finds.
inline std::uint64_t DropFirstMatch(std::uint64_t Mask) {
    if constexpr (std::endian::native == std::endian::little) {
        return Mask & (Mask - 1);
    } else {
        return Mask & ~(std::uint64_t{1} << (63 - std::countl_zero(Mask)));
    }
}

// The first Byte in [Start, Stop), or Stop.
inline const char* FindByte(const char* Start, const char* Stop, char Byte) {
    const char* Scan = Start;
    while (Stop - Scan >= 8) {
        const std::uint64_t Mask = MatchBytes(LoadWord(Scan), Byte);
        if (Mask != 0) {
            return Scan + FirstMatch(Mask);
        }
        Scan += 8;
    }
    while (Scan != Stop && *Scan != Byte) {
        ++Scan;
    }
    return Scan;
}
// Copies a value's bytes to Out and returns the end of the copy. Short
// values, the most common, are moved with a pair of fixed-size overlapping
// copies instead of a library call; nothing outside the value is read.
inline char* CopyValueBytes(char* Out, std::string_view Value) {
    const char* In = Value.data();
    const std::size_t Size = Value.size();
    if (Size >= 8 && Size <= 16) {
        std::uint64_t Head, Tail;
        std::memcpy(&Head, In, 8);
        std::memcpy(&Tail, In + Size - 8, 8);
        std::memcpy(Out, &Head, 8);
        std::memcpy(Out + Size - 8, &Tail, 8);
    } else if (Size >= 4 && Size < 8) {
        std::uint32_t Head, Tail;
        std::memcpy(&Head, In, 4);
        std::memcpy(&Tail, In + Size - 4, 4);
        std::memcpy(Out, &Head, 4);
        std::memcpy(Out + Size - 4, &Tail, 4);
    } else if (Size < 4) {
        for (std::size_t Index = 0; Index < Size; ++Index) {
            Out[Index] = In[Index];
        }
    } else {
        std::memcpy(Out, In, Size);
    }
    return Out + Size;
}

// Bit I set when byte I of the 64 at Block is Byte1, Byte2, Byte3 or
// Byte4: one test for a whole block, so that a scan for short pieces finds
// each end with a bit search instead of a call.
inline std::uint64_t MatchBlock64(const char* Block, char Byte1, char Byte2, char Byte3,
                                  char Byte4) {
#if defined(__SSE2__)
    const __m128i First = _mm_set1_epi8(Byte1);
    const __m128i Second = _mm_set1_epi8(Byte2);
    const __m128i Third = _mm_set1_epi8(Byte3);
    const __m128i Fourth = _mm_set1_epi8(Byte4);
    std::uint64_t Mask = 0;
    for (int Part = 0; Part < 4; ++Part) {
        const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + 16 * Part));
        const __m128i Hits =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(Bytes, First), _mm_cmpeq_epi8(Bytes, Second)),
                         _mm_or_si128(_mm_cmpeq_epi8(Bytes, Third), _mm_cmpeq_epi8(Bytes, Fourth)));
        Mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(Hits)))
                << (16 * Part);
    }
    return Mask;
#else
    std::uint64_t Mask = 0;
    for (int Index = 0; Index < 64; ++Index) {
        const char Byte = Block[Index];
        if (Byte == Byte1 || Byte == Byte2 || Byte == Byte3 || Byte == Byte4) {
            Mask |= std::uint64_t{1} << Index;
        }
    }
    return Mask;
#endif
}

// The block step of the scans, chosen at run time by the processor's
// features: the same bits from the same bytes either way. The baseline step
// runs on every processor of the build's target; the AVX2 step takes a
// block in two 32-byte tests, the AVX-512 step in one 64-byte test. Code
// that uses a step runs compiled for it (TCompiledFor below), and only the
// processors that have it may run it.
// A block step: MatchBlock(Block, Byte1, Byte2, Byte3, Byte4), bit I set
// when byte I of the 64 at Block is one of the four.
// MatchLineEndsOr(Block, Byte), the same with the three line ends as the
// other three bytes: the test of the scans' every block.
template <typename TStep>
concept BlockStep = requires(const char* Block, char Byte) {
    { TStep::MatchBlock(Block, Byte, Byte, Byte, Byte) } -> std::same_as<std::uint64_t>;
    { TStep::MatchLineEndsOr(Block, Byte) } -> std::same_as<std::uint64_t>;
};

// The line ends' vectors of 32 bytes for the block test of the AVX2 step:
// the bit in which LF and Ctrl-Z differ, then CR and Ctrl-Z repeated. In
// memory, as GCC builds such constants from an immediate for every block
// otherwise (a move and a broadcast each): the scans' loops leave no
// vector register to hold them.
struct alignas(32) TLineEndVector {
    char Bytes[32];
};
extern const TLineEndVector LineEndVectors[3];

struct TBaselineStep {
    static std::uint64_t MatchBlock(const char* Block, char Byte1, char Byte2, char Byte3,
                                    char Byte4) {
        return MatchBlock64(Block, Byte1, Byte2, Byte3, Byte4);
    }
    static std::uint64_t MatchLineEndsOr(const char* Block, char Byte) {
        return MatchBlock64(Block, Byte, '\n', '\r', CtrlZ);
    }
};
static_assert(BlockStep<TBaselineStep>);

#if KOLVANTA_AVX2_STEP
struct TAvx2Step {
    __attribute__((target("avx2,bmi,bmi2"))) static std::uint64_t
    MatchBlock(const char* Block, char Byte1, char Byte2, char Byte3, char Byte4) {
        const __m256i First = _mm256_set1_epi8(Byte1);
        const __m256i Second = _mm256_set1_epi8(Byte2);
        const __m256i Third = _mm256_set1_epi8(Byte3);
        const __m256i Fourth = _mm256_set1_epi8(Byte4);
        // Written out for both halves: a lambda here would not be compiled
        // for AVX2.
        const __m256i Low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Block));
        const __m256i High = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Block + 32));
        const __m256i LowHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(Low, First), _mm256_cmpeq_epi8(Low, Second)),
            _mm256_or_si256(_mm256_cmpeq_epi8(Low, Third), _mm256_cmpeq_epi8(Low, Fourth)));
        const __m256i HighHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(High, First), _mm256_cmpeq_epi8(High, Second)),
            _mm256_or_si256(_mm256_cmpeq_epi8(High, Third), _mm256_cmpeq_epi8(High, Fourth)));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(LowHits))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(HighHits)))
                   << 32;
    }
    // LF and Ctrl-Z differ in one bit (0x0A, 0x1A): both are the bytes
    // that equal Ctrl-Z with that bit set, one test for the two.
    __attribute__((target("avx2,bmi,bmi2"))) static std::uint64_t MatchLineEndsOr(const char* Block,
                                                                                  char Byte) {
        static_assert(('\n' ^ CtrlZ) == 0x10 && ('\n' | 0x10) == CtrlZ);
        const __m256i Separator = _mm256_set1_epi8(Byte);
        const auto* const Ends = reinterpret_cast<const __m256i*>(LineEndVectors);
        const __m256i LfBit = _mm256_loadu_si256(Ends);
        const __m256i Cr = _mm256_loadu_si256(Ends + 1);
        const __m256i Eof = _mm256_loadu_si256(Ends + 2);
        const __m256i Low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Block));
        const __m256i High = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Block + 32));
        const __m256i LowHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(Low, Separator), _mm256_cmpeq_epi8(Low, Cr)),
            _mm256_cmpeq_epi8(_mm256_or_si256(Low, LfBit), Eof));
        const __m256i HighHits = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(High, Separator), _mm256_cmpeq_epi8(High, Cr)),
            _mm256_cmpeq_epi8(_mm256_or_si256(High, LfBit), Eof));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(LowHits))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(HighHits)))
                   << 32;
    }
};
static_assert(BlockStep<TAvx2Step>);
#endif

#if KOLVANTA_AVX512_STEP
// The block in one 64-byte load whose compares go straight into mask
// registers: no 512-bit vector lives across a call or on the stack, which
// GCC for Windows aligns to 16 bytes only.
struct TAvx512Step {
    __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2"))) static std::uint64_t
    MatchBlock(const char* Block, char Byte1, char Byte2, char Byte3, char Byte4) {
        const __m512i Bytes = _mm512_loadu_si512(Block);
        const __mmask64 Hits = _mm512_cmpeq_epi8_mask(Bytes, _mm512_set1_epi8(Byte1)) |
                               _mm512_cmpeq_epi8_mask(Bytes, _mm512_set1_epi8(Byte2)) |
                               _mm512_cmpeq_epi8_mask(Bytes, _mm512_set1_epi8(Byte3)) |
                               _mm512_cmpeq_epi8_mask(Bytes, _mm512_set1_epi8(Byte4));
        return static_cast<std::uint64_t>(Hits);
    }
    __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2"))) static std::uint64_t
    MatchLineEndsOr(const char* Block, char Byte) {
        return MatchBlock(Block, Byte, '\n', '\r', CtrlZ);
    }
};
static_assert(BlockStep<TAvx512Step>);
#endif

// The block steps this build has, each handed to Apply: for the explicit
// instantiations of code compiled apart for every step.
#if KOLVANTA_AVX2_STEP && KOLVANTA_AVX512_STEP
#define KOLVANTA_EACH_BLOCK_STEP(Apply) Apply(TBaselineStep) Apply(TAvx2Step) Apply(TAvx512Step)
#else
#define KOLVANTA_EACH_BLOCK_STEP(Apply) Apply(TBaselineStep)
#endif

// TCompiledFor<TStep, &Body>::Call(Args...) runs Body(Args...) in a
// function of its own compiled for TStep's processor, so that Body, which
// is always inlined, and what the compiler inlines into it are compiled so
// too; a function it leaves out of line keeps the build's target, so no
// code shared with the portable step runs the wider one. The step and the
// body are in the instantiation's name, which says what it runs. (An
// attribute that inlines everything, flatten, was measured: it inlines the
// rare ways too and took 14 % more instructions than leaving the choice to
// the compiler.) The portable step's function is out of line too: inlined
// into its caller, a scan loop shares registers with what is around it.
template <BlockStep TStep, auto Body> struct TCompiledFor;

template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
struct TCompiledFor<TBaselineStep, Body> {
    [[gnu::noinline]] static TResult Call(TParams... Args);
};
template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
TResult TCompiledFor<TBaselineStep, Body>::Call(TParams... Args) {
    return Body(static_cast<TParams&&>(Args)...);
}

#if KOLVANTA_AVX2_STEP
// Compiled for AVX2 with BMI.
template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
struct TCompiledFor<TAvx2Step, Body> {
    [[gnu::noinline]] __attribute__((target("avx2,bmi,bmi2"))) static TResult Call(TParams... Args);
};
template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
__attribute__((target("avx2,bmi,bmi2"))) TResult
TCompiledFor<TAvx2Step, Body>::Call(TParams... Args) {
    return Body(static_cast<TParams&&>(Args)...);
}
#endif

#if KOLVANTA_AVX512_STEP
// Compiled for AVX-512 (its byte and word forms, AVX512BW) with the AVX2 set.
template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
struct TCompiledFor<TAvx512Step, Body> {
    [[gnu::noinline]] __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2"))) static TResult
    Call(TParams... Args);
};
template <typename TResult, typename... TParams, TResult (*Body)(TParams...)>
__attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2"))) TResult
TCompiledFor<TAvx512Step, Body>::Call(TParams... Args) {
    return Body(static_cast<TParams&&>(Args)...);
}
#endif

// Bit I set when byte I of the 64 at Block ends a line or is Byte (a
// separator): the block form of IsLineEnd, in the block step TStep.
// Always inlined, so that a caller compiled for the step can inline the
// step's block test too.
template <BlockStep TStep>
[[gnu::always_inline]] inline std::uint64_t MatchLineEndsOr(const char* Block, char Byte) {
    return TStep::MatchLineEndsOr(Block, Byte);
}

// The first byte that ends a line in [Start, Stop), or Stop. Ctrl-Z is the
// highest of the three, so most words are passed over after one quick test.
inline const char* FindLineEnd(const char* Start, const char* Stop) {
    static_assert('\n' < CtrlZ && '\r' < CtrlZ);
    const char* Scan = Start;
    while (Stop - Scan >= 8) {
        const std::uint64_t Word = LoadWord(Scan);
        if (MayHoldByteBelow(Word, CtrlZ + 1)) {
            const std::uint64_t Mask = MatchLineEnds(Word);
            if (Mask != 0) {
                return Scan + FirstMatch(Mask);
            }
        }
        Scan += 8;
    }
    while (Scan != Stop && !IsLineEnd(*Scan)) {
        ++Scan;
    }
    return Scan;
}
} // namespace kolvanta
