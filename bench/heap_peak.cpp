// Replaces the global operator new and delete of the benchmark binary with ones that count the
// bytes in use and their high-water mark. Counting uses the allocator's usable size, so a
// delete without a size is counted exactly; two relaxed atomics per allocation cost little next
// to malloc itself.

#include "heap_peak.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::ptrdiff_t> g_in_use{0};
std::atomic<std::ptrdiff_t> g_high{0};

void* allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    const auto now = g_in_use.fetch_add(static_cast<std::ptrdiff_t>(malloc_usable_size(block)),
                                        std::memory_order_relaxed) +
                     static_cast<std::ptrdiff_t>(malloc_usable_size(block));
    auto high = g_high.load(std::memory_order_relaxed);
    while (now > high && !g_high.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return block;
}

void release(void* block) noexcept
{
    if (!block)
        return;
    g_in_use.fetch_sub(static_cast<std::ptrdiff_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace terrace::bench {

std::ptrdiff_t heap_in_use() { return g_in_use.load(std::memory_order_relaxed); }

HeapPeak::HeapPeak() : m_start(heap_in_use()) { g_high.store(m_start, std::memory_order_relaxed); }

std::size_t HeapPeak::peak() const
{
    const auto high = g_high.load(std::memory_order_relaxed);
    return high > m_start ? static_cast<std::size_t>(high - m_start) : 0;
}

} // namespace terrace::bench
