#pragma once

#include <cstddef>

namespace dravik::test
{
// Records, on the calling thread, every mutex, read-write lock and semaphore wait made while a
// scope is alive, by standing in for the C library's lock functions in this test program.
// Nothing is allocated while recording; the first maxRecorded lock addresses are kept.
class LockRecorder
{
public:
    static constexpr std::size_t maxRecorded = 64;

    LockRecorder();
    ~LockRecorder();

    LockRecorder (const LockRecorder&) = delete;
    LockRecorder& operator= (const LockRecorder&) = delete;

    // Lock calls made on this thread since the recorder was made.
    std::size_t count() const;
    // Their addresses (up to maxRecorded).
    const void* lockAt (std::size_t index) const;
};
} // namespace dravik::test
