#include "platform/core/RoutinePool.h"

#include <array>
#include <new>

// Under AddressSanitizer a pooled frame is poisoned while it waits in its list, so a routine frame used
// after its end is still reported although the memory never goes back to the heap.
#if defined(__SANITIZE_ADDRESS__)
#define GW_ROUTINE_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GW_ROUTINE_POOL_POISON 1
#endif
#endif
#if GW_ROUTINE_POOL_POISON
#include <sanitizer/asan_interface.h>
#define GW_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define GW_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define GW_POISON(block, size) ((void)(block), (void)(size))
#define GW_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace gw::detail {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClassCount =
    32; // frames up to 2 KiB are pooled; larger ones are rare and go to the heap

struct FreeBlock {
    FreeBlock* next;
};

struct ThreadPool {
    std::array<FreeBlock*, kClassCount> heads{};
    std::size_t fromHeap = 0;

    ~ThreadPool() {
        for (std::size_t cls = 0; cls < kClassCount; ++cls) {
            FreeBlock* head = heads[cls];
            while (head) {
                GW_UNPOISON(head, (cls + 1) * kGranule);
                FreeBlock* next = head->next;
                ::operator delete(head);
                head = next;
            }
        }
    }
};

ThreadPool& pool() {
    thread_local ThreadPool instance;
    return instance;
}

constexpr std::size_t classOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

} // namespace

void* RoutineFramePool::allocate(std::size_t size) {
    ThreadPool& p = pool();
    const std::size_t cls = classOf(size);
    if (cls >= kClassCount) {
        ++p.fromHeap;
        return ::operator new(size);
    }
    if (FreeBlock* block = p.heads[cls]) {
        GW_UNPOISON(block, (cls + 1) * kGranule);
        p.heads[cls] = block->next;
        return block;
    }
    ++p.fromHeap;
    return ::operator new((cls + 1) * kGranule);
}

void RoutineFramePool::release(void* block, std::size_t size) noexcept {
    const std::size_t cls = classOf(size);
    if (cls >= kClassCount) {
        ::operator delete(block);
        return;
    }
    ThreadPool& p = pool();
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = p.heads[cls];
    p.heads[cls] = freed;
    GW_POISON(block, (cls + 1) * kGranule);
}

std::size_t RoutineFramePool::blocksFromHeap() noexcept { return pool().fromHeap; }

} // namespace gw::detail
