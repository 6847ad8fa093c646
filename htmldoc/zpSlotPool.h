#pragma once
// Fixed-size slots for the objects a document holds by the hundred thousand (elements, tags).
// A document of a megabyte is most of a million elements and tens of thousands of tags; a heap
// allocation each makes loading and freeing it cost more than reading it, and in a fresh process
// every 4 KB of new heap is a page fault of its own. Slots come from blocks of 2 MB, each mapped
// on its own and asked to be backed by one huge page, so the first document takes a few faults.
//
// Each thread takes slots from its own free list, refilled in blocks; a slot freed on another
// thread joins that thread's list. Blocks stay for reuse; a finishing thread hands its free slots
// to the shared list. Sanitizer builds allocate each object on its own (Enabled is false), so
// that use after free stays visible.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QB_SLOT_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QB_SLOT_POOL 0
#endif
#endif
#ifndef QB_SLOT_POOL
#define QB_SLOT_POOL 1
#endif

namespace zpSlots {

constexpr size_t BlockBytes = size_t(2) << 20;

// A new block of BlockBytes, aligned to its size; throws std::bad_alloc.
void *NewBlock();

// What a document takes from the heap besides its slots, for each character of its source: its
// tags' names and attribute values, the text being read and decoded, the HTML written back.
constexpr size_t HeapBytesPerCharacter = 16;

// Readies the heap of the calling thread for a document that takes about `bytes` of it. New heap
// is a page fault for every 4 KB the first time it is touched (in a virtual machine ten
// microseconds or more each), which is most of what a first document of a megabyte costs more
// than the next one. So when a document needs more than any before it in this process, the heap
// is grown by that much at once, untouched, and its 2 MB stretches are asked to be backed by huge
// pages (one fault each, when the document first reaches them), then given back to the heap for
// the document to take. Nothing is done under 3 MB, the reserve stops at 31 MB, and a heap that
// is not glibc's is left alone.
void ReserveHeap(size_t bytes);

template <size_t Bytes, size_t Align> class TPool {
public:
    static constexpr bool Enabled = QB_SLOT_POOL != 0;

    static void *Take()
    {
        if constexpr (!Enabled) {
            return ::operator new(Bytes, std::align_val_t(Align));
        } else {
            ThreadSlots &pool = threadSlots;
            if (!pool.free)
                pool.refill();
            Slot *slot = pool.free;
            pool.free = slot->next;
            return slot->storage;
        }
    }

    static void Give(void *p)
    {
        if constexpr (!Enabled) {
            ::operator delete(p, std::align_val_t(Align));
        } else {
            auto *slot = reinterpret_cast<Slot *>(p);
            ThreadSlots &pool = threadSlots;
            slot->next = pool.free;
            pool.free = slot;
        }
    }

private:
    union Slot {
        Slot *next;
        alignas(Align) unsigned char storage[Bytes];
    };
    static constexpr size_t SlotsPerBlock = BlockBytes / sizeof(Slot);

    struct SharedSlots {
        std::mutex lock;
        Slot *free = nullptr;
    };

    static SharedSlots &sharedSlots()
    {
        static SharedSlots *shared = new SharedSlots; // outlives every thread's pool
        return *shared;
    }

    struct ThreadSlots {
        Slot *free = nullptr;
        ~ThreadSlots()
        {
            if (!free)
                return;
            Slot *last = free;
            while (last->next)
                last = last->next;
            SharedSlots &shared = sharedSlots();
            std::lock_guard<std::mutex> guard(shared.lock);
            last->next = shared.free;
            shared.free = free;
            free = nullptr;
        }

        void refill()
        {
            SharedSlots &shared = sharedSlots();
            std::lock_guard<std::mutex> guard(shared.lock);
            if (shared.free) {
                free = shared.free;
                shared.free = nullptr;
                return;
            }
            // Blocks are never unmapped: their slots are reused for the program's life.
            auto *block = static_cast<Slot *>(NewBlock());
            for (size_t i = 0; i + 1 < SlotsPerBlock; ++i)
                block[i].next = &block[i + 1];
            block[SlotsPerBlock - 1].next = nullptr;
            free = block;
        }
    };

    static inline thread_local ThreadSlots threadSlots;
};

} // namespace zpSlots
