#include "convert/ScreenScans.h"

namespace kolvanta {
namespace detail {
template <typename TStep, typename TSink>
[[gnu::always_inline]] TScanResult ScanScreenLinesIn(TLineScanner& Scanner, std::uint64_t From,
                                                     std::uint64_t To, bool AtLineStart,
                                                     TSink& Sink) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, TStep{});
}
} // namespace detail

#define KOLVANTA_SCREEN_SCANS(TStep)                                                               \
    template struct TCompiledFor<TStep, &detail::ScanScreenLinesIn<TStep, TScreenColumnMeasure>>;  \
    template struct TCompiledFor<TStep, &detail::ScanScreenLinesIn<TStep, TScreenLineFormatter>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_SCREEN_SCANS)
#undef KOLVANTA_SCREEN_SCANS
} // namespace kolvanta
