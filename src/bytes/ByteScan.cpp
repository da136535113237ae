/*
 * Fills the constant vectors that the AVX2 line-end test loads.
 */
#include "bytes/ByteScan.h"

namespace kolvanta {
namespace {
constexpr TLineEndVector Repeated(char Byte) {
    TLineEndVector Vector{};
    for (char& Each : Vector.Bytes) {
        Each = Byte;
    }
    return Vector;
}
} // namespace

// TAvx2Step reads these by position, so keep the order; 0x0A | 0x10 gives 0x1A.
const TLineEndVector LineEndVectors[3] = {Repeated('\n' ^ CtrlZ), Repeated('\r'), Repeated(CtrlZ)};
} // namespace kolvanta
