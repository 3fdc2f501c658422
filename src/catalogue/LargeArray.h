// The list's large arrays (its rows, the blocks of its texts, the tables that
// find and order them) taken straight from the system, in huge pages where it
// allows them: a million records fill a few hundred megabytes once, and in
// pages of 4 KiB each page costs a fault of its own, a fifth of the start.
// Smaller arrays come from the usual heap.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace fotarium {

// Memory for `bytes`, given back by unmapLarge with the same size. Throws
// std::bad_alloc when there is none.
void* mapLarge(std::size_t bytes);
void unmapLarge(void* memory, std::size_t bytes);

// From this size on, an array is mapped on its own.
constexpr std::size_t LargeArrayBytes = std::size_t(1) << 20;

template <typename T>
struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U>
    LargeAllocator(const LargeAllocator<U>&) // NOLINT: converts as std::allocator does
    {
    }

    T* allocate(std::size_t n)
    {
        if (n * sizeof(T) < LargeArrayBytes)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(mapLarge(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n)
    {
        if (n * sizeof(T) < LargeArrayBytes)
            std::allocator<T>().deallocate(memory, n);
        else
            unmapLarge(memory, n * sizeof(T));
    }
    friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace fotarium
