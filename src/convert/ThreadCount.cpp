/*
 * Turns an input's size and a processor count into thread counts that stay at least 1, even for
 * arguments of 0.
 */
#include "convert/ThreadCount.h"

#include "convert/ConversionSettings.h"
#include "platform/Platform.h"

#include <algorithm>

namespace kolvanta {
unsigned ThreadsForProcessors(std::uint64_t Size, unsigned Processors) {
    if (Size < SmallInput) {
        return 1;
    }
    const std::uint64_t ByChunks =
        std::max<std::uint64_t>(1, Size / (ChunksPerThread * DefaultChunkSize));
    // The minimum is taken in 64 bits and cannot exceed ThreadCap, so the narrowing cast loses
    // nothing.
    return static_cast<unsigned>(
        std::min<std::uint64_t>(std::clamp(Processors, 1u, ThreadCap), ByChunks));
}

unsigned DefaultThreadCount(std::uint64_t Size) {
    return ThreadsForProcessors(Size, platform::UsableProcessorCount());
}

unsigned WritingThreadCount(unsigned Threads) {
    return std::clamp(Threads, 1u, WritingThreadCap);
}
} // namespace kolvanta
