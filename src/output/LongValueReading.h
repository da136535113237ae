// A value longer than the scan's window read once, in pieces, for what the
// measures need of it: its width, in bytes or in terminal columns, and, for
// the tests of what kind of value it is, its bytes while it is short enough
// to be a number (MaxIntegerLength).
#pragma once
#include "output/IntegerTest.h"
#include "table/LongValueText.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kolvanta {
// The bytes of a long value kept for its tests.
struct TKeptValue {
    // Room for the longest value that may be a number, and for the bytes
    // that the padded tests may read after it (IsPaddedInteger).
    std::array<char, MaxIntegerLength + IntegerPadding> Bytes{};
    std::size_t Size = 0;
    // All the value's bytes are here: they were asked for and fitted.
    bool Whole = false;

    std::string_view Value() const { return {Bytes.data(), Size}; }
};

// Reads the value from its first piece to its end and returns its width,
// counted in terminal columns when Screen (output/DisplayWidth.h), else in
// bytes. When Keep, its bytes go into Kept, which is Whole unless they are
// more than MaxIntegerLength.
std::uint64_t ReadLongValue(TLongValueText& Text, bool Screen, bool Keep, TKeptValue& Kept);
} // namespace kolvanta
