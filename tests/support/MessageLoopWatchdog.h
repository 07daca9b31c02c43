#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace dravik::test
{
// Runs the message loop for runMs and tells whether it stayed responsive: a message posted
// before the run must have been answered. A loop that never comes back (a message that posts
// itself again for ever) would hang the suite, so a watchdog ends the process with a failure
// once limitMs have passed.
inline bool messageLoopAnswers (int runMs, int limitMs = 20000)
{
    auto answered = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([answered] { answered->store (true); });

    std::mutex mutex;
    std::condition_variable back;
    bool returned = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! back.wait_for (lock, std::chrono::milliseconds (limitMs), [&] { return returned; }))
        {
            std::fprintf (stderr, "FAILED: the message loop did not come back within %d ms (frozen)\n", limitMs);
            std::fflush (stderr);
            std::_Exit (EXIT_FAILURE);
        }
    });

    juce::MessageManager::getInstance()->runDispatchLoopUntil (runMs);

    {
        std::lock_guard<std::mutex> lock (mutex);
        returned = true;
    }

    back.notify_one();
    watchdog.join();
    return answered->load();
}
} // namespace dravik::test
