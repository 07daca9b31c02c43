/*
 * Takes the place of the pthread mutex and read-write lock entry points in this program. Each call
 * first notes the lock's address, and only on a thread whose LockRecorder is alive, then forwards
 * to the next definition found through dlsym with RTLD_NEXT. All the recording state is
 * thread_local. The constructor resets the count and turns recording on, and the destructor turns
 * it off. Calls past maxRecorded still raise the count, but their addresses are not kept.
 */
#include "LockRecorder.h"

#include <dlfcn.h>
#include <pthread.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace
{
thread_local bool recording = false;
thread_local std::size_t lockCount = 0;
// A fixed array instead of a container, so noting a lock never allocates while the code under test
// is measured.
thread_local std::array<const void*, dravik::test::LockRecorder::maxRecorded> lockAddresses {};

void note (const void* lock) noexcept
{
    if (! recording)
        return;

    // With 70 calls, count() reports 70 while only the first 64 addresses are stored; lockAt (65)
    // then returns null.
    if (lockCount < lockAddresses.size())
        lockAddresses[lockCount] = lock;
    ++lockCount;
}

// The C library's function of the same name: the next definition after this program's.
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name) noexcept
{
    // The acquire load pairs with the release store below, so a thread that sees a cached pointer
    // uses the value that dlsym returned.
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        // Without a next definition there is no function to forward to, so the process stops.
        if (function == nullptr)
            std::abort();
        cache.store (function, std::memory_order_release);
    }
    return function;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using RwLockFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> mutexLock { nullptr }, mutexTryLock { nullptr };
std::atomic<RwLockFunction> readLock { nullptr }, writeLock { nullptr };
} // namespace

// Calls from the program and from the libraries it loads reach these before the C library's.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    note (mutex);
    // The lock is noted before it is forwarded, so a call that blocks or fails still counts.
    return next (mutexLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex) noexcept
{
    note (mutex);
    return next (mutexTryLock, "pthread_mutex_trylock") (mutex);
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* lock) noexcept
{
    note (lock);
    return next (readLock, "pthread_rwlock_rdlock") (lock);
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* lock) noexcept
{
    note (lock);
    return next (writeLock, "pthread_rwlock_wrlock") (lock);
}

namespace dravik::test
{
LockRecorder::LockRecorder()
{
    // The count is cleared before recording starts, so a new recorder on this thread begins at
    // zero.
    lockCount = 0;
    recording = true;
}

LockRecorder::~LockRecorder() { recording = false; }

std::size_t LockRecorder::count() const { return lockCount; }

const void* LockRecorder::lockAt (std::size_t index) const
{
    // Both bounds are checked: an index below the count but past the array, such as 64 of 70,
    // gives null.
    return index < lockCount && index < lockAddresses.size() ? lockAddresses[index] : nullptr;
}
} // namespace dravik::test
