#include "catalogue/LargeArray.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace fotarium {

namespace {

constexpr std::size_t PageBytes = 4096;
constexpr std::size_t HugePageBytes = std::size_t(2) << 20;

std::size_t roundUp(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

} // namespace

void* mapLarge(std::size_t bytes)
{
    // Mapped a huge page longer and trimmed to start on a huge page, so that
    // all of it but its tail can be huge pages; the tail takes small ones.
    const std::size_t length = roundUp(bytes, PageBytes);
    void* mapped = mmap(nullptr, length + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start, HugePageBytes);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const std::uintptr_t end = aligned + length;
    const std::uintptr_t mappedEnd = start + length + HugePageBytes;
    if (mappedEnd > end)
        munmap(reinterpret_cast<void*>(end), mappedEnd - end);
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE); // a hint: small pages otherwise
    return reinterpret_cast<void*>(aligned);
}

void unmapLarge(void* memory, std::size_t bytes) { munmap(memory, roundUp(bytes, PageBytes)); }

} // namespace fotarium
