/*
 * Checks the size first, then caps the processor count: at 1 MiB, 12 usable processors give 8
 * threads.
 */
#include "convert/ThreadCount.h"

#include "platform/Platform.h"

#include <algorithm>

namespace kolvanta {
unsigned DefaultThreadCount(std::uint64_t Size) {
    if (Size < SmallInput) {
        return 1;
    }
    return std::min(platform::UsableProcessorCount(), ThreadCap);
}
} // namespace kolvanta
