#include "htmldoc/zpSlotPool.h"

#include <sys/mman.h>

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

} // namespace zpSlots
