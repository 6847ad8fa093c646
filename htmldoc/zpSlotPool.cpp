#include "htmldoc/zpSlotPool.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <sys/mman.h>

#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
#include <malloc.h>
#define QB_RESERVE_HEAP QB_SLOT_POOL
#else
#define QB_RESERVE_HEAP 0
#endif

namespace zpSlots {

void *NewBlock()
{
    // Twice the size, so that an aligned stretch lies inside; the rest is given back.
    void *mapped = mmap(nullptr, 2 * BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + BlockBytes - 1) & ~(uintptr_t(BlockBytes) - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    const uintptr_t end = start + 2 * BlockBytes;
    if (end > aligned + BlockBytes)
        munmap(reinterpret_cast<void *>(aligned + BlockBytes), end - aligned - BlockBytes);
    void *block = reinterpret_cast<void *>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, BlockBytes, MADV_HUGEPAGE);
#endif
    return block;
}

void ReserveHeap(size_t bytes)
{
#if QB_RESERVE_HEAP
    constexpr size_t HugePage = size_t(2) << 20;
    constexpr size_t Least = size_t(3) << 20;
    // glibc maps a block of up to 32 MB on its own only while it is above the threshold that
    // the last such block freed set; the probe below is a block a little larger than the reserve.
    constexpr size_t Most = size_t(31) << 20;
    constexpr size_t ProbeMore = size_t(64) << 10;
    bytes = std::min(bytes, Most);
    static std::atomic<size_t> reserved{0};
    if (bytes < Least || bytes <= reserved.load())
        return;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    const bool first = reserved.load() == 0;
    if (bytes <= reserved.load())
        return;
    reserved.store(bytes);

    // A block this large is mapped on its own; freeing it raises the threshold past its size, so
    // that the block after it comes from the heap, which grows by it (untouched as yet).
    void *volatile probe = std::malloc(bytes + ProbeMore);
    std::free(probe);
    const size_t mappedBefore = mallinfo2().hblkhd;
    auto *block = static_cast<char *>(std::malloc(bytes));
    if (!block)
        return;
    if (mallinfo2().hblkhd != mappedBefore) {
        std::free(block); // mapped after all: its pages would go with it
        return;
    }
    // The whole 2 MB stretches inside, asked to be backed by huge pages: each is one page fault
    // the first time any of it is touched, and a stretch the document never reaches costs
    // nothing. The parts before and after are shared with other memory and stay in 4 KB pages.
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t from = (start + HugePage - 1) & ~(HugePage - 1);
    const uintptr_t to = (start + bytes) & ~(HugePage - 1);
    const bool advised =
        to > from && madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE) == 0;
    // Back to the heap's free end, which the raised threshold lets it keep.
    std::free(block);
    // The heap hands its free end out from the start, so the stretch before the first boundary,
    // in 4 KB pages, would go first: a block over just that stretch (a chunk of that size ends at
    // the boundary) stays taken for good, where the block stood. Written only in its first page,
    // it holds address space, not memory. (A later, larger reserve starts inside memory the first
    // one readied.)
    const size_t head = from - start;
    if (first && advised && head >= 16 * 4096) {
        static void *skipped = nullptr;
        skipped = std::malloc(head - sizeof(size_t));
        if (reinterpret_cast<uintptr_t>(skipped) != start) {
            std::free(skipped);
            skipped = nullptr;
        }
    }
#else
    (void)bytes;
#endif
}

} // namespace zpSlots
