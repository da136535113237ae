// The scans of both passes when widths count terminal columns, with the
// screen measure and the screen formatter as their sinks. They are
// compiled here, apart from the passes, for every block step: instantiated
// beside the scans of byte widths, they changed what the compiler inlined
// into those (the portable step's writing pass took 4 % more
// instructions), and the bytes' scans are the program's hottest code.
#pragma once
#include "bytes/ByteScan.h"
#include "output/ScreenColumnMeasure.h"
#include "output/ScreenLineFormatter.h"
#include "table/LineScanner.h"

#include <concepts>
#include <cstdint>

namespace kolvanta {
#define KOLVANTA_SCREEN_SCANS(TStep)                                                               \
    extern template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TScreenColumnMeasure>>;      \
    extern template struct TCompiledFor<TStep, &ScanLinesToEnd<TStep, TScreenLineFormatter>>;
KOLVANTA_EACH_BLOCK_STEP(KOLVANTA_SCREEN_SCANS)
#undef KOLVANTA_SCREEN_SCANS

// The scan of [From, To) into a screen sink with the block step TStep.
template <typename TStep, typename TSink>
requires std::same_as<TSink, TScreenColumnMeasure> || std::same_as<TSink, TScreenLineFormatter>
inline TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                                   bool AtLineStart, TSink& Sink, TStep) {
    return TCompiledFor<TStep, &ScanLinesToEnd<TStep, TSink>>::Call(Scanner, From, To, AtLineStart,
                                                                    Sink);
}
} // namespace kolvanta
