// The store folder's two files, the settings store and the update cache, each a link to a regular
// file elsewhere (as people keep their dotfiles): the link is followed to read, never to write.

#include "about/LocalHttpsServer.h"
#include "about/VersionChecker.h"
#include "core/Enums.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

using dravik::test::LocalHttpsServer;

namespace
{
juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

bool isLink (const juce::File& f)
{
    struct stat info {};
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

// One check against a local server that answers with another version than the linked file holds.
struct Check
{
    VersionChecker::Result result;
    int requests = 0;
};

Check checkAt (juce::Time now)
{
    LocalHttpsServer server ("1.0.9\nServer <VER> [https://a/s] s\n");
    EXPECT_TRUE (server.isRunning());

    auto config = VersionCheckConfig::standard();
    config.url = server.url();
    config.caFile = dravik::test::testCertificates().serverCertificate;
    config.connectTimeoutMs = 5000;
    config.totalTimeoutMs = 10000;
    config.now = [now] { return now; };

    const std::atomic<bool> abort { false };
    Check check;
    check.result = VersionChecker::run (config, abort);
    check.requests = server.requests().size();
    return check;
}

struct LinkedFile
{
    const char* name;
    juce::File place;
    juce::String targetText;
    std::function<void()> readAndExpectTheTarget;
    std::function<void()> writeAndExpectTheValue;
    bool linkStays; // else a regular file of our own replaces the link
};
} // namespace

TEST (StoreFolderLinks, ALinkToARegularFileIsReadButNeverWrittenThrough)
{
    for (const auto name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
        unsetenv (name);

    const LinkedFile cases[] {
        { "settings store", Enums::getKorvaneFolder ("Dravik-Free").getChildFile (".settings"),
          "uiscale:0.8\r\ncheckforupdates:0\r\n:1",
          [] {
              Enums::_settings.clear();
              EXPECT_EQ (Enums::getSettings(), juce::StringArray ({ "0.8", "0", "1" }));
          },
          [] {
              Enums::setSetting (1, "1");
              EXPECT_EQ (Enums::getSettings()[1], "1"); // held for the rest of the process
          },
          true },
        { "update cache", VersionChecker::getVerCheckFile(), "1.0.5\r\nCached <VER> [https://a/c] c\r\nnews",
          [] {
              const auto check = checkAt (juce::Time::getCurrentTime());
              EXPECT_EQ (check.requests, 0);
              EXPECT_EQ (check.result.notice1.text, "Cached 1.0.5 ");
          },
          [] {
              // Stale after 12 hours: the reply of a fetch is what the cache holds now.
              const auto check = checkAt (juce::Time::getCurrentTime() + juce::RelativeTime::hours (13));
              EXPECT_EQ (check.requests, 1);
              EXPECT_EQ (check.result.notice1.text, "Server 1.0.9 ");
              EXPECT_TRUE (VersionChecker::getVerCheckFile().loadFileAsString().startsWith ("1.0.9\r\n"));
          },
          false },
    };

    const auto target = dravik::test::testHome().getChildFile ("dotfiles/linked");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.place.deleteFile();
        target.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.replaceWithText (c.targetText));
        ASSERT_TRUE (target.createSymbolicLink (c.place, true));
        const auto before = bytesOf (target);

        c.readAndExpectTheTarget();
        c.writeAndExpectTheValue();

        EXPECT_EQ (bytesOf (target), before);
        EXPECT_EQ (isLink (c.place), c.linkStays);

        if (c.linkStays)
        {
            EXPECT_EQ (c.place.getLinkedTarget(), target);
        }

        c.place.deleteFile();
    }

    Enums::_settings.clear();
}
