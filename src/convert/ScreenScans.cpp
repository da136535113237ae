/*
 * Forwards each screen scan to ScanLines, with one overload for each pairing of block step and
 * screen sink. The types of the sink and step arguments pick the overload at compile time. Keeping
 * the bodies out of the header leaves these ScanLines instantiations in this unit. NoPosition is
 * passed throughout, as these scans take every record up to the end.
 */
#include "convert/ScreenScans.h"

namespace kolvanta {
// AtLineStart is handed on unchanged: it must be false when From may lie inside a line, as at the
// plain start of a later chunk.
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenColumnMeasure& Sink, TBaselineStep Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}

TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenLineFormatter& Sink, TBaselineStep Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}

#if KOLVANTA_AVX2_STEP
// The function marker stands on the definition alone; the header declares the overload without it,
// under the same condition.
KOLVANTA_AVX2_FUNCTION TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From,
                                                   std::uint64_t To, bool AtLineStart,
                                                   TScreenColumnMeasure& Sink, TAvx2Step Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}

KOLVANTA_AVX2_FUNCTION TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From,
                                                   std::uint64_t To, bool AtLineStart,
                                                   TScreenLineFormatter& Sink, TAvx2Step Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}
#endif

#if KOLVANTA_AVX512_STEP
// The six bodies are alike, so a change to the arguments of ScanLines has to be made in all of
// them.
KOLVANTA_AVX512_FUNCTION TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From,
                                                     std::uint64_t To, bool AtLineStart,
                                                     TScreenColumnMeasure& Sink, TAvx512Step Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}

KOLVANTA_AVX512_FUNCTION TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From,
                                                     std::uint64_t To, bool AtLineStart,
                                                     TScreenLineFormatter& Sink, TAvx512Step Step) {
    return ScanLines(Scanner, From, To, AtLineStart, NoPosition, Sink, Step);
}
#endif
} // namespace kolvanta
