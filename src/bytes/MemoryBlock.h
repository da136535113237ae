// Memory that may be refused without ending the run. Any allocation through
// new ends the run with the "Out of memory" report (the new-handler), but a
// conversion thread that cannot get its buffers only leaves its chunks to
// the others; so these buffers are taken with malloc, which answers "no"
// instead.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace kolvanta {
struct TFreeBlock {
    void operator()(char* Bytes) const noexcept { std::free(Bytes); }
};
using TMemoryBlock = std::unique_ptr<char[], TFreeBlock>;

// Size bytes, or an empty block when they are refused.
inline TMemoryBlock TryAllocateBlock(std::size_t Size) {
    return TMemoryBlock(static_cast<char*>(std::malloc(Size)));
}

// Whether Size bytes can be had now. A container that must grow through new
// asks first, and reserves as much at once after the answer: the bytes just
// given back are what its allocation gets.
inline bool CanAllocate(std::size_t Size) {
    return static_cast<bool>(TryAllocateBlock(Size));
}
} // namespace kolvanta
