#include "convert/KindScans.h"

namespace kolvanta {
namespace detail {
template <typename TStep, typename TSink>
[[gnu::always_inline]] TScanResult ScanKindLinesIn(TLineScanner& Scanner, std::uint64_t From,
                                                   std::uint64_t To, bool AtLineStart,
                                                   TSink& Sink) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, TStep{});
}
} // namespace detail

#define KOLVANTA_KIND_SCANS(TStep)                                                                 \
    template struct TCompiledFor<TStep,                                                            \
                                 &detail::ScanKindLinesIn<TStep, TKindColumnMeasure<false>>>;      \
    template struct TCompiledFor<TStep, &detail::ScanKindLinesIn<TStep, TKindColumnMeasure<true>>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_KIND_SCANS)
#undef KOLVANTA_KIND_SCANS
} // namespace kolvanta
