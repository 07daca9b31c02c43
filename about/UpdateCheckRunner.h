#pragma once

#include "about/VersionChecker.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// Owns the update-check workers of the process. Each processor holds the runner through
// acquire(); when the last holder lets go, the workers still running are told to stop and are
// joined (their time-outs bound the wait), so no worker outlives the plug-in's code. Pages never
// wait for a worker: they only start one.
class UpdateCheckRunner
{
public:
    using Job = std::function<void (const std::atomic<bool>& abort)>;

    // The process's runner, made for the first holder.
    static std::shared_ptr<UpdateCheckRunner> acquire();

    // The runner while someone holds it, else null.
    static std::shared_ptr<UpdateCheckRunner> current();

    ~UpdateCheckRunner();

    // Runs the job on a worker thread of its own; returns at once.
    void start (Job job);

    // Waits until no worker is running; false when the time ran out first.
    bool waitUntilIdle (int timeoutMs);

    // How checks started from now on ask (VersionCheckConfig::standard() until set).
    void setConfig (VersionCheckConfig newConfig);
    VersionCheckConfig getConfig() const;

private:
    UpdateCheckRunner();

    struct Worker
    {
        std::thread thread;
        bool finished = false;
    };

    void joinFinishedWorkers();

    mutable std::mutex mutex;
    std::condition_variable workerFinished;
    std::list<Worker> workers;
    std::atomic<bool> abort { false };
    VersionCheckConfig config;
};
