#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

TEST (AllocationCounter, SeesAllocationsOnThisThreadOnly)
{
    dravik::test::AllocationCounter counter;
    EXPECT_EQ (counter.count(), 0u);

    auto p = std::make_unique<int> (3);
    std::vector<float> v (100);
    EXPECT_EQ (counter.count(), 2u);

    std::thread other ([] { std::vector<int> w (10); });
    other.join();
    // The other thread's allocations, and the thread's own start-up on this thread, are separate.
    const auto afterThread = counter.count();
    EXPECT_GE (afterThread, 2u);

    juce::String s ("a string long enough to need the heap for sure");
    EXPECT_GT (counter.count(), afterThread);
}

// Through a volatile pointer, so the compiler cannot drop an allocation that is freed at once.
void* volatile kept = nullptr;
void keep (void* p)
{
    kept = p;
    std::free (kept);
}

// JUCE's containers allocate with the C functions, not with operator new: they count as well.
TEST (AllocationCounter, SeesTheCAllocationFunctions)
{
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's allocator owns the C allocation functions here: only operator new is counted";
#endif
    const juce::String a ("first part of a string "), b ("and a second part that is long enough");

    struct Case { const char* what; std::function<void()> allocate; };
    const Case cases[] = {
        { "AudioBuffer", [] { juce::AudioBuffer<float> buffer (2, 512); } },
        { "String concatenation", [&] { const auto joined = a + b; (void) joined; } },
        { "malloc", [] { keep (std::malloc (64)); } },
        { "calloc", [] { keep (std::calloc (8, 8)); } },
        { "realloc", [] { keep (std::realloc (nullptr, 64)); } },
        { "aligned_alloc", [] { keep (std::aligned_alloc (64, 128)); } },
        { "posix_memalign", [] { void* p = nullptr; if (posix_memalign (&p, 64, 128) == 0) keep (p); } },
    };

    for (const auto& c : cases)
    {
        dravik::test::AllocationCounter counter;
        c.allocate();
        EXPECT_GE (counter.count(), 1u) << c.what;
    }
}
