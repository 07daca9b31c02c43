#pragma once

#include "about/GUIAboutPageUpdateBox.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

// Where and how an update check asks. The plug-in uses standard(); tests point it at a local
// server with a certificate of their own, a cache file and a clock of their own.
struct VersionCheckConfig
{
    juce::String url;                     // https only
    juce::File caFile;                    // the certificates trusted; none: the system's
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 30000;
    juce::File cacheFile;                 // none: VersionChecker::getVerCheckFile()
    std::function<juce::Time()> now;      // none: the system clock

    static VersionCheckConfig standard();
};

// The receive buffer of one fetch: malloc'd, always NUL-terminated after the bytes received.
struct DownloadBuffer
{
    char* memory = nullptr;
    size_t size = 0;
};

// libcurl's write callback: appends to the DownloadBuffer, refusing (0) once the reply would
// pass VersionChecker::maxReplyBytes or memory runs out, which ends the transfer as failed.
size_t WriteMemoryCallback (void* contents, size_t size, size_t nmemb, void* userData);

// Removes leading and trailing white space in place.
void trim (std::string& text);

class VersionChecker
{
public:
    static constexpr size_t maxReplyBytes = 8192;
    static constexpr juce::int64 maxCacheBytes = 16 * 1024; // a larger cache counts as stale

    // ".vercheck" in the plug-in's store folder (created when missing).
    static juce::File getVerCheckFile();

    // a.b.c gives a * 1000000 + b * 1000 + c (each part worth 1000 times the next), saturated
    // to the int range. Text before the first digit is skipped; a part that is no number is 0.
    static int getVersionIntFromString (std::string version);

    struct Result
    {
        int latestVersion = 0;
        GUIAboutPageUpdateBox::HTMLData notice1; // set only for a version newer than ours
        GUIAboutPageUpdateBox::HTMLData notice2;
    };

    // One check: the cache while it is fresh, else one fetch (whose reply, or nothing after a
    // failure, becomes the cache), then the comparison with our version. Blocks; a set abort
    // flag ends a fetch early.
    static Result run (const VersionCheckConfig& config, const std::atomic<bool>& abort);
};
