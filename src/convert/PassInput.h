// What both passes of a conversion read: the source, how the conversion is
// set, and the block step its scans run (the one the processor allows).
#pragma once
#include "bytes/ByteSource.h"
#include "convert/BlockStepChoice.h"
#include "convert/ConversionSettings.h"

namespace kolvanta {
struct TPassInput {
    const TByteSource& Source;
    const TConversionSettings& Settings;
    TBlockStep Step = TBlockStep::Baseline;
};
} // namespace kolvanta
