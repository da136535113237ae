// Memory that may be refused without ending the run. Any allocation through
// new ends the run with the "Out of memory" report (the new-handler), but a
// conversion thread that cannot get its buffers only leaves its chunks to
// the others; so these buffers are taken with malloc, which answers "no"
// instead.
#pragma once
#include "platform/FaultSeam.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace kolvanta {
struct TFreeBlock {
    void operator()(char* Bytes) const noexcept { std::free(Bytes); }
};
using TMemoryBlock = std::unique_ptr<char[], TFreeBlock>;

// Size bytes, or an empty block when they are refused (in the fault tests'
// build also where the seam refuses them).
inline TMemoryBlock TryAllocateBlock(std::size_t Size) {
    int ErrorNumber = 0;
    if (platform::FaultStrikes(platform::TPlatformCall::Memory, ErrorNumber)) {
        return TMemoryBlock();
    }
    return TMemoryBlock(static_cast<char*>(std::malloc(Size)));
}

// Whether Size bytes can be had now. A container that must grow through new
// asks first, and reserves as much at once after the answer: the bytes just
// given back are what its allocation gets, unless another thread takes them
// in between. A container that grows while other threads allocate takes
// TRefusableAllocator instead.
inline bool CanAllocate(std::size_t Size) {
    return static_cast<bool>(TryAllocateBlock(Size));
}

// Thrown where memory that may be refused is refused.
struct TMemoryRefused {};

// The allocator of a container whose memory may be refused: its room comes
// from TryAllocateBlock, and a refusal throws TMemoryRefused, which leaves a
// growing std::vector as it was.
template <typename T> struct TRefusableAllocator {
    using value_type = T;

    TRefusableAllocator() = default;
    template <typename U> TRefusableAllocator(const TRefusableAllocator<U>&) noexcept {}

    T* allocate(std::size_t Count) {
        if (Count > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw TMemoryRefused{};
        }
        TMemoryBlock Block = TryAllocateBlock(Count * sizeof(T));
        if (!Block) {
            throw TMemoryRefused{};
        }
        return static_cast<T*>(static_cast<void*>(Block.release()));
    }
    void deallocate(T* Items, std::size_t) noexcept { std::free(Items); }

    friend bool operator==(const TRefusableAllocator&, const TRefusableAllocator&) { return true; }
};
} // namespace kolvanta
