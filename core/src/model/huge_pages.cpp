#include "model/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace linvale {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kPage = 4096;

}  // namespace

void adviseHugePages(void* block, std::size_t bytes) {
    if (block == nullptr || bytes < kHugePage) {
        return;
    }
    // madvise takes whole pages: the part of the block they cover.
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + kPage - 1) & ~std::uintptr_t{kPage - 1};
    const std::uintptr_t last = (start + bytes) & ~std::uintptr_t{kPage - 1};
    // Only advice: a system without huge pages simply says no.
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* allocateZeroed(std::size_t bytes) {
    if (bytes < 2 * kHugePage) {
        return std::calloc(bytes, 1);
    }
    // Aligned to a huge page, so that the advice covers all of it; the
    // zeroes are then written a huge page at a time.
    const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* block = std::aligned_alloc(kHugePage, rounded);
    adviseHugePages(block, rounded);
    if (block != nullptr) {
        std::memset(block, 0, rounded);
    }
    return block;
}

}  // namespace linvale
