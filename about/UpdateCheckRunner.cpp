/*
 * Keeps one UpdateCheckRunner per process through a weak reference that the holders' shared
 * pointers keep alive, and runs each job on a thread of its own. Finished threads are joined
 * later, by the next start or waitUntilIdle. The destructor raises the abort flag and joins
 * whatever remains.
 */
#include "about/UpdateCheckRunner.h"

#include <chrono>

namespace
{
std::mutex& instanceMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Only a weak reference lives in static storage: the holders decide when the runner goes.
std::weak_ptr<UpdateCheckRunner>& instance()
{
    static std::weak_ptr<UpdateCheckRunner> runner;
    return runner;
}
} // namespace

std::shared_ptr<UpdateCheckRunner> UpdateCheckRunner::acquire()
{
    // The lock makes the lookup and the creation one step, so two callers never make two runners.
    std::lock_guard<std::mutex> lock (instanceMutex());

    if (auto runner = instance().lock())
        return runner;

    std::shared_ptr<UpdateCheckRunner> runner (new UpdateCheckRunner());
    instance() = runner;
    return runner;
}

std::shared_ptr<UpdateCheckRunner> UpdateCheckRunner::current()
{
    std::lock_guard<std::mutex> lock (instanceMutex());
    return instance().lock();
}

UpdateCheckRunner::UpdateCheckRunner() : config (VersionCheckConfig::standard()) {}

UpdateCheckRunner::~UpdateCheckRunner()
{
    abort = true;

    std::list<Worker> running;

    {
        // Joining waits until the lock is released, because each worker takes the same mutex to
        // mark itself finished. The list swap keeps node addresses, so the workers' pointers stay
        // valid inside running.
        std::lock_guard<std::mutex> lock (mutex);
        running.swap (workers);
    }

    for (auto& worker : running)
        if (worker.thread.joinable())
            worker.thread.join();
}

void UpdateCheckRunner::start (Job job)
{
    std::lock_guard<std::mutex> lock (mutex);
    joinFinishedWorkers();

    // A std::list keeps this element's address stable when others are erased, and the worker
    // pointer captured below relies on that.
    workers.emplace_back();
    auto* worker = &workers.back();

    worker->thread = std::thread ([this, worker, job = std::move (job)]
    {
        job (abort);

        std::lock_guard<std::mutex> finishedLock (mutex);
        worker->finished = true;
        workerFinished.notify_all();
    });
}

bool UpdateCheckRunner::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (mutex);

    // The predicate is checked again under the lock at each notify_all from a finishing worker; an
    // empty list counts as idle.
    const bool idle = workerFinished.wait_for (lock, std::chrono::milliseconds (timeoutMs), [this]
    {
        for (const auto& worker : workers)
            if (! worker.finished)
                return false;

        return true;
    });

    joinFinishedWorkers();
    return idle;
}

void UpdateCheckRunner::setConfig (VersionCheckConfig newConfig)
{
    std::lock_guard<std::mutex> lock (mutex);
    config = std::move (newConfig);
}

VersionCheckConfig UpdateCheckRunner::getConfig() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return config;
}

void UpdateCheckRunner::joinFinishedWorkers()
{
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (it->finished)
        {
            // It has set its flag under our lock and only returns now: the join is immediate.
            it->thread.join();
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
