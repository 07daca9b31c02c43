/*
 * Counts heap allocations per thread by replacing the global operator new and delete. Outside
 * AddressSanitizer and ThreadSanitizer builds, it also replaces malloc, calloc, realloc, memalign,
 * aligned_alloc and posix_memalign. Every entry point adds one to the thread-local counter while
 * the thread's counting flag is set, and nothing is counted on release. An AllocationCounter
 * records the current total and the previous flag, turns counting on, and restores the flag when
 * it is destroyed. Restoring the flag, not clearing it, keeps an outer counter running after an
 * inner one ends.
 */
#include "support/AllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
// Thread-local, so allocations made on other threads, such as JUCE's message thread, never enter a
// test's count.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

// operator new counts its own call once; what it takes from the C library is not counted again.
void* plainMalloc (std::size_t size);
void* plainAlignedAlloc (std::size_t alignment, std::size_t size);

// A zero size becomes 1, so new always returns a distinct non-null pointer, or throws bad_alloc if
// the C library fails.
void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (size == 0)
        size = 1;

    // plainMalloc goes around the counting malloc, so one new adds exactly one to the count.
    if (auto* p = plainMalloc (size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;

    auto align = static_cast<std::size_t> (alignment);
    // Rounds the size up to a multiple of the alignment, as aligned_alloc requires. For example,
    // 100 bytes at alignment 64 becomes 128. A zero size is then passed as one alignment's worth.
    size = (size + align - 1) / align * align;

    if (auto* p = plainAlignedAlloc (align, size == 0 ? align : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

// The C allocation functions count too: JUCE's HeapBlock, and so AudioBuffer, Array, String and
// MemoryBlock, allocate with them. They hand over to the C library's own entry points, which
// need no symbol lookup. Under AddressSanitizer or ThreadSanitizer the sanitizer's own allocator
// must stay in charge.
#if ! defined (__SANITIZE_ADDRESS__) && ! defined (__SANITIZE_THREAD__)
extern "C"
{
// These are glibc's internal entry points. Calling them directly reaches the real allocator
// without going back through these replacements.
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);

void* malloc (std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    // Every realloc call counts, including one that shrinks or frees a block.
    if (counting)
        ++allocations;
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    if (counting)
        ++allocations;
    // Served by memalign, which accepts the same alignment and size pair.
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (counting)
        ++allocations;
    // The call is counted before the check. The alignment must be a power of two and at least
    // pointer-sized, so 4 is refused on a 64-bit target.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    auto* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *result = p;
    return 0;
}
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
// The nothrow forms turn bad_alloc from allocate into a null result.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

// Every form releases with free, because both allocate and allocateAligned get their memory from
// the malloc family.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

namespace
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
// Under a sanitizer, the sanitizer's own malloc and aligned_alloc are used, so it keeps track of
// every block.
void* plainMalloc (std::size_t size) { return std::malloc (size); }
void* plainAlignedAlloc (std::size_t alignment, std::size_t size) { return std::aligned_alloc (alignment, size); }
#else
void* plainMalloc (std::size_t size) { return __libc_malloc (size); }
void* plainAlignedAlloc (std::size_t alignment, std::size_t size) { return __libc_memalign (alignment, size); }
#endif
} // namespace

namespace dravik::test
{
AllocationCounter::AllocationCounter()
    : startCount (allocations), wasCounting (counting)
{
    counting = true;
}

// Restores the flag that was in effect before, rather than turning counting off.
AllocationCounter::~AllocationCounter() { counting = wasCounting; }

std::size_t AllocationCounter::count() const { return allocations - startCount; }

// This total includes every counted allocation since the thread started, not only those in one
// counter's scope.
std::size_t allocationsOnThisThread() { return allocations; }
} // namespace dravik::test
