/*
 * A valid environment setting overrides both the input size and ThreadCap; otherwise small inputs
 * avoid the processor query.
 */
#include "run/ThreadCount.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cstdlib>

namespace kolvanta {
unsigned ChooseThreadCount(std::uint64_t Size) {
    if (const char* Setting = std::getenv("KOLVANTA_THREADS")) {
        char* End = nullptr;
        const unsigned long Count = std::strtoul(Setting, &End, 10);
        // An empty value, "8x" and "0" all fall through to the automatic choice.
        if (End != Setting && *End == '\0' && Count > 0) {
            // Clamped before the cast, so narrowing cannot lose high bits.
            return static_cast<unsigned>(std::min<unsigned long>(Count, MaxThreadSetting));
        }
    }
    if (Size < SmallInput) {
        return 1;
    }
    return std::min(platform::UsableProcessorCount(), ThreadCap);
}
} // namespace kolvanta
