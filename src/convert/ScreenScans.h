// The scans of both passes when widths count terminal columns, with the
// screen measure and the screen formatter as their sinks. They are
// compiled here, apart from the passes: instantiated beside the scans of
// byte widths, they changed what the compiler inlined into those (the
// portable step's writing pass took 4 % more instructions), and the bytes'
// scans are the program's hottest code. Each step has its own, the AVX2
// and AVX-512 ones compiled for theirs as the passes' are
// (convert/WorkerPool.h).
#pragma once
#include "bytes/ByteScan.h"
#include "output/ScreenColumnMeasure.h"
#include "output/ScreenLineFormatter.h"
#include "table/LineScanner.h"

#include <cstdint>

namespace kolvanta {
// ScanLines over [From, To) into the sink, every record up to the end.
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenColumnMeasure& Sink, TBaselineStep);
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenLineFormatter& Sink, TBaselineStep);
#if KOLVANTA_AVX2_STEP
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenColumnMeasure& Sink, TAvx2Step);
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenLineFormatter& Sink, TAvx2Step);
#endif
#if KOLVANTA_AVX512_STEP
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenColumnMeasure& Sink, TAvx512Step);
TScanResult ScanScreenLines(TLineScanner& Scanner, std::uint64_t From, std::uint64_t To,
                            bool AtLineStart, TScreenLineFormatter& Sink, TAvx512Step);
#endif
} // namespace kolvanta
