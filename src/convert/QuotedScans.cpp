/*
 * Instantiates the quoted scan loops for the column measure and the line formatter, once for each
 * block step the build has. The extern template declarations in the header keep other units from
 * instantiating these combinations implicitly, so calls there link to the bodies made here. Each
 * declaration therefore needs its counterpart here, with the same arguments.
 */
#include "convert/QuotedScans.h"

namespace kolvanta {
template TScanResult ScanQuotedLines<TBaselineStep, TColumnMeasure>(TLineScanner&, std::uint64_t,
                                                                    std::uint64_t, std::uint64_t,
                                                                    TColumnMeasure&, TScanResult);
template TScanResult ScanQuotedLines<TBaselineStep, TLineFormatter>(TLineScanner&, std::uint64_t,
                                                                    std::uint64_t, std::uint64_t,
                                                                    TLineFormatter&, TScanResult);
#if KOLVANTA_AVX2_STEP
// The condition is the one around the header's declarations, so a build without this step neither
// declares nor defines the pair.
template TScanResult ScanQuotedLinesAvx2<TAvx2Step, TColumnMeasure>(TLineScanner&, std::uint64_t,
                                                                    std::uint64_t, std::uint64_t,
                                                                    TColumnMeasure&, TScanResult);
template TScanResult ScanQuotedLinesAvx2<TAvx2Step, TLineFormatter>(TLineScanner&, std::uint64_t,
                                                                    std::uint64_t, std::uint64_t,
                                                                    TLineFormatter&, TScanResult);
#endif
#if KOLVANTA_AVX512_STEP
// A further sink or step needs its line here and in the header: declared there alone, it fails at
// link time once used.
template TScanResult
ScanQuotedLinesAvx512<TAvx512Step, TColumnMeasure>(TLineScanner&, std::uint64_t, std::uint64_t,
                                                   std::uint64_t, TColumnMeasure&, TScanResult);
template TScanResult
ScanQuotedLinesAvx512<TAvx512Step, TLineFormatter>(TLineScanner&, std::uint64_t, std::uint64_t,
                                                   std::uint64_t, TLineFormatter&, TScanResult);
#endif
} // namespace kolvanta
