/*
 * Installs one handler for SIGINT, SIGTERM and SIGHUP that only stores the first signal in a
 * lock-free atomic, which interruption() reads.
 */
#include "host/offline/Interruption.h"

#include <atomic>
#include <csignal>

namespace korv::offline
{
namespace
{
std::atomic<int> received { 0 };
static_assert (std::atomic<int>::is_always_lock_free, "written from a signal handler");

constexpr int interruptions[] = { SIGINT, SIGTERM, SIGHUP };

void record (int signal)
{
    int none = 0;
    // This succeeds only while nothing is recorded, so later signals never overwrite the first
    // one.
    received.compare_exchange_strong (none, signal);
}
} // namespace

void catchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = record;
    sigemptyset (&action.sa_mask);
    // Calls in progress (the library's, JUCE's) carry on rather than fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : interruptions)
    {
        struct sigaction before {};
        // If querying the current handler fails, the signal keeps its present disposition.
        if (::sigaction (signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            ::sigaction (signal, &action, nullptr);
    }
}

int interruption() noexcept
{
    return received.load();
}

std::string signalName (int signal)
{
    switch (signal)
    {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        // Any other number is named by its value, such as "signal 10".
        default: return "signal " + std::to_string (signal);
    }
}
} // namespace korv::offline
