#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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
