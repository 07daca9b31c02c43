// The update check against a local HTTPS server: cache, reply rules, size cap, status, time-outs,
// certificate checks, the hand-off to a notice box that may be gone, and unloading with anything
// but a regular file in the cache's place.

#include "about/GUIAboutPage.h"
#include "about/GUIAboutPageUpdateBox.h"
#include "about/LocalHttpsServer.h"
#include "about/UpdateCheckRunner.h"
#include "about/VersionChecker.h"
#include "plugin/PluginProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using dravik::test::LocalHttpsServer;
using Mode = LocalHttpsServer::Mode;
using HTMLData = GUIAboutPageUpdateBox::HTMLData;

namespace
{
// Compares all three fields separately, so a failure names the exact field that differs.
void expectNotice (const HTMLData& actual, const std::string& text, const std::string& url, const std::string& linkText)
{
    EXPECT_EQ (actual.text, text);
    EXPECT_EQ (actual.url, url);
    EXPECT_EQ (actual.linkText, linkText);
}

// Returns the file's raw bytes. A missing or empty file gives an empty string, so a std::string is
// never built from a null data pointer.
std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

// A reply that gives both notices when it is taken.
const std::string fullReply = "1.0.2\r\nVersion <VER> is out: [https://korvane.example/get]download it\r\n"
                              "Sale [https://korvane.example/sale] today\r\n";
// What the cache holds after that reply.
const std::string fullReplyCached = "1.0.2\r\nVersion <VER> is out: [https://korvane.example/get]download it\r\n"
                                    "Sale [https://korvane.example/sale] today";

// Runs VersionChecker against a LocalHttpsServer. Every test shares the same cache file, so tests
// that need a real fetch delete it first.
class UpdateCheckTest : public ::testing::Test
{
protected:
    // unsetenv only changes this process and anything it starts. Both lower-case and upper-case
    // spellings are cleared.
    void SetUp() override
    {
        // Nothing may leave this machine: no proxy sees the local requests.
        for (const char* name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv (name);
    }

    // Starts from the standard settings, points them at the local server and trusts only the test
    // server's certificate. The time-outs are cut from 10 s and 30 s to 5 s and 10 s.
    static VersionCheckConfig configFor (const LocalHttpsServer& server)
    {
        auto config = VersionCheckConfig::standard();
        config.url = server.url();
        config.caFile = dravik::test::testCertificates().serverCertificate;
        config.connectTimeoutMs = 5000;
        config.totalTimeoutMs = 10000;
        return config;
    }

    // Runs one check on the calling thread. The abort flag is never set, so only a time-out can
    // end the check early.
    static VersionChecker::Result check (const VersionCheckConfig& config)
    {
        std::atomic<bool> abort { false };
        return VersionChecker::run (config, abort);
    }

    static juce::File cache() { return VersionChecker::getVerCheckFile(); }
};
} // namespace

TEST (UpdateCheckConfig, StandardAddressIsHttpsOnTheUpdateHostWithTimeOuts)
{
    const auto config = VersionCheckConfig::standard();
    // The default address must use https; the other tests only depend on it being replaceable
    // through the config.
    EXPECT_EQ (config.url, "https://updates.korvane.invalid/Dravik-Free/support-new-version/");
    EXPECT_EQ (config.connectTimeoutMs, 10000);
    EXPECT_EQ (config.totalTimeoutMs, 30000);
    // The cache lives in a per-product folder below the config home that the test environment
    // sets.
    EXPECT_EQ (VersionChecker::getVerCheckFile().getFileName(), ".vercheck");
    EXPECT_EQ (VersionChecker::getVerCheckFile().getParentDirectory().getFullPathName(),
               dravik::test::testConfigHome().getChildFile ("Korvane/Dravik-Free").getFullPathName());
}

TEST (UpdateCheckDownload, TheBufferRefusesWhatWouldPass8192Bytes)
{
    // The buffer starts as one byte from malloc and is freed with std::free at the end, matching
    // the C allocation the callback grows.
    DownloadBuffer buffer;
    buffer.memory = static_cast<char*> (std::malloc (1));
    ASSERT_NE (buffer.memory, nullptr);

    std::string bytes (8000, 'a');
    // Worked example: 8000 bytes are accepted. Then 8000 + 193 = 8193 would exceed 8192, so 0 is
    // returned and the size stays 8000. Then 8000 + 192 = 8192 is accepted exactly, and a NUL
    // terminator follows at index 8192. Returning fewer bytes than offered is how a libcurl write
    // callback makes the transfer fail.
    EXPECT_EQ (WriteMemoryCallback (bytes.data(), 1, bytes.size(), &buffer), 8000u);

    // A piece that would take the total past the cap is refused whole, before it is stored.
    bytes.assign (193, 'b');
    EXPECT_EQ (WriteMemoryCallback (bytes.data(), 1, bytes.size(), &buffer), 0u);
    EXPECT_EQ (buffer.size, 8000u);

    bytes.assign (192, 'c');
    EXPECT_EQ (WriteMemoryCallback (bytes.data(), 1, bytes.size(), &buffer), 192u);
    EXPECT_EQ (buffer.size, 8192u);
    EXPECT_EQ (buffer.memory[8191], 'c');
    EXPECT_EQ (buffer.memory[8192], '\0');

    // At the cap, even one more byte is refused.
    EXPECT_EQ (WriteMemoryCallback (bytes.data(), 1, 1, &buffer), 0u);
    std::free (buffer.memory);
}

// 1.0.2 is above the running version; the next test shows that 1.0.1 counts as the same version.
TEST_F (UpdateCheckTest, NewerVersionGivesBothNoticesAndIsCached)
{
    LocalHttpsServer server (fullReply);
    ASSERT_TRUE (server.isRunning());

    const auto result = check (configFor (server));

    // 1.0.2 becomes (1 * 1000 + 0) * 1000 + 2 = 1000002.
    EXPECT_EQ (result.latestVersion, 1000002);
    // <VER> is filled in with the version text. The text keeps everything before '[', and the link
    // text keeps everything after ']', including the leading space of " today".
    expectNotice (result.notice1, "Version 1.0.2 is out: ", "https://korvane.example/get", "download it");
    expectNotice (result.notice2, "Sale ", "https://korvane.example/sale", " today");
    // Exactly one request is made, logged as its path followed by the user agent.
    EXPECT_EQ (server.requests(), juce::StringArray ("/Dravik-Free/support-new-version/ libcurl-agent/1.0"));
    // The cache keeps the reply's CRLF line ends but loses the final one.
    EXPECT_EQ (fileBytes (cache()), fullReplyCached);
}

TEST_F (UpdateCheckTest, SameVersionGivesOnlyTheGeneralNotice)
{
    // The same version as the running one leaves notice1 empty, including its url. Bare LF line
    // ends are accepted too.
    LocalHttpsServer server ("1.0.1\nVersion <VER> is out [https://korvane.example/get] get\nNews [https://korvane.example/n] more");
    ASSERT_TRUE (server.isRunning());

    const auto result = check (configFor (server));

    EXPECT_TRUE (result.notice1.isEmpty());
    EXPECT_TRUE (result.notice1.url.empty());
    expectNotice (result.notice2, "News ", "https://korvane.example/n", " more");
}

TEST_F (UpdateCheckTest, FurtherLinesJoinTheGeneralNoticeAndTheCacheGivesItBack)
{
    // 1.0.0 is older and the second line is blank, so there is no notice1. Lines three and four
    // are joined with their line ends removed; the trailing space of "line three " supplies the
    // gap.
    LocalHttpsServer server ("1.0.0\r\n\r\nline three \r\nline four\r\n");
    ASSERT_TRUE (server.isRunning());
    const auto config = configFor (server);

    const auto first = check (config);
    // The second check is answered from the cache, which the single logged request confirms.
    const auto second = check (config); // within 12 hours: from the cache

    EXPECT_EQ (first.notice2.text, "line three line four");
    EXPECT_EQ (second.notice2.text, "line three line four");
    EXPECT_TRUE (second.notice1.isEmpty());
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (UpdateCheckTest, MalformedRepliesGiveNoNewVersionNotice)
{
    struct Case
    {
        const char* name;
        std::string body;
        std::string notice2;
    };

    const Case cases[] {
        { "binary, cut at its NUL", std::string ("\x89PNG\r\n\x1a\n\x00\x31.0.2\nNew <VER> [https://a/b] c", 27), "" },
        { "invalid UTF-8 version", "\xff\xfe\xc0\xaf\nNew <VER> [https://a/b] get\n", "" },
        { "invalid UTF-8 dropped from a notice", "1.0.1\nx\nNews\xff\xc3 today \xed\xa0\x80\xe2\x82\xac", "News today \xe2\x82\xac" },
        { "no line end", "1.0.2", "" },
        { "version abc", "abc\nNew <VER> [https://a/b] get\nstill shown", "still shown" },
    };

    // The cache is deleted before every case, so each case makes exactly one fetch.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        cache().deleteFile();
        LocalHttpsServer server (c.body);
        ASSERT_TRUE (server.isRunning());

        const auto result = check (configFor (server));

        EXPECT_TRUE (result.notice1.isEmpty());
        EXPECT_EQ (result.notice2.text, c.notice2);
        EXPECT_EQ (server.requests().size(), 1);

        const auto cached = fileBytes (cache());
        // Whatever bytes the reply held, the stored cache is valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (cached.c_str(), (int) cached.size())) << cached;
    }
}

TEST_F (UpdateCheckTest, RepliesUpTo8192BytesAreTakenLongerOnesRefusedHoweverTheyAreSent)
{
    const std::pair<Mode, const char*> modes[] { { Mode::length, "with Content-Length" },
                                                 { Mode::chunked, "chunked" },
                                                 { Mode::close, "ended by closing" } };

    for (const auto& [mode, modeName] : modes)
    {
        // 8192 bytes is exactly the cap and 8193 is one byte over it, tried for each way the body
        // can be framed.
        for (const size_t size : { (size_t) 8192, (size_t) 8193 })
        {
            SCOPED_TRACE (juce::String (modeName) + ", " + juce::String ((int) size) + " bytes");
            cache().deleteFile();

            // The head is 7 bytes, so the padding makes the body exactly the target size; at 8192
            // the notice text is 8185 'x' bytes.
            const std::string head = "1.0.1\n\n";
            LocalHttpsServer server (head + std::string (size - head.size(), 'x'), 200, mode);
            ASSERT_TRUE (server.isRunning());

            const auto result = check (configFor (server));

            EXPECT_EQ (server.requests().size(), 1);
            ASSERT_TRUE (cache().existsAsFile());

            if (size == 8192)
            {
                EXPECT_EQ (result.notice2.text.size(), size - head.size());
                EXPECT_GT (cache().getSize(), 8000);
            }
            else
            {
                EXPECT_TRUE (result.notice2.isEmpty());
                EXPECT_EQ (cache().getSize(), 0);
            }
        }
    }
}

// Any status other than 200 fails, even 204. The request is still made, and the cache ends up as
// an empty file rather than being deleted.
TEST_F (UpdateCheckTest, StatusOtherThan200IsAFailedFetch)
{
    for (const int status : { 404, 500, 204 })
    {
        SCOPED_TRACE (status);
        cache().deleteFile();
        LocalHttpsServer server (fullReply, status);
        ASSERT_TRUE (server.isRunning());

        const auto result = check (configFor (server));

        EXPECT_EQ (server.requests().size(), 1);
        EXPECT_TRUE (result.notice1.isEmpty());
        EXPECT_TRUE (result.notice2.isEmpty());
        EXPECT_TRUE (cache().existsAsFile());
        EXPECT_EQ (cache().getSize(), 0);
    }
}

// Three ways that must each fail before a request line is read: a certificate the server's chain
// does not match, no CA file at all, and plain http sent to the https port. The final check shows
// the server logged no request for any of them.
TEST_F (UpdateCheckTest, UntrustedCertificatesAndPlainHttpAreRefused)
{
    LocalHttpsServer server (fullReply);
    ASSERT_TRUE (server.isRunning());

    auto otherCertificate = configFor (server);
    otherCertificate.caFile = dravik::test::testCertificates().otherCertificate;

    auto systemCertificates = configFor (server);
    systemCertificates.caFile = juce::File();

    auto plainHttp = configFor (server);
    plainHttp.url = server.url().replace ("https://", "http://");

    for (const auto& config : { otherCertificate, systemCertificates, plainHttp })
    {
        SCOPED_TRACE (config.url + " " + config.caFile.getFileName());
        cache().deleteFile();

        const auto result = check (config);

        EXPECT_TRUE (result.notice1.isEmpty());
        EXPECT_TRUE (result.notice2.isEmpty());
        EXPECT_EQ (cache().getSize(), 0);
    }

    EXPECT_EQ (server.requests().size(), 0);
}

// The server accepts the request and then sends nothing. The 1500 ms total time-out ends the
// check; the bounds from 1400 to 6000 ms allow for timer slack and a loaded machine.
TEST_F (UpdateCheckTest, AStalledServerEndsByTheTimeOut)
{
    LocalHttpsServer server ("", 200, Mode::stall, 30);
    ASSERT_TRUE (server.isRunning());
    auto config = configFor (server);
    config.totalTimeoutMs = 1500;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto result = check (config);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;

    EXPECT_GE (elapsed, 1400.0);
    EXPECT_LT (elapsed, 6000.0);
    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_TRUE (result.notice2.isEmpty());
    EXPECT_EQ (cache().getSize(), 0);
}

TEST_F (UpdateCheckTest, TheCacheIsFreshFor12Hours)
{
    using juce::RelativeTime;
    const auto now = juce::Time::getCurrentTime();

    struct Case
    {
        const char* name;
        RelativeTime age;
        juce::int64 extraBytes;
        bool fetches;
    };

    // The 12-hour window is tested from both sides: 11 h 59 min is still fresh and 12 h 01 min is
    // stale. A time 5 hours ahead of the clock counts as fresh. A cache over 16 KiB is fetched
    // again even when it is fresh.
    const Case cases[] {
        { "11 h 59 min", RelativeTime::minutes (11 * 60 + 59), 0, false },
        { "12 h 01 min", RelativeTime::minutes (12 * 60 + 1), 0, true },
        { "from the future", RelativeTime::hours (-5), 0, false },
        { "fresh but larger than 16 KiB", RelativeTime::hours (1), 16 * 1024, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LocalHttpsServer server ("1.0.9\nServer <VER> [https://a/s] s\n");
        ASSERT_TRUE (server.isRunning());
        auto config = configFor (server);
        // The clock is pinned, so each age is exact however long the test takes.
        config.now = [now] { return now; };

        const std::string cached = "1.0.5\r\nCached <VER> [https://a/c] c\r\nnews";
        ASSERT_TRUE (cache().replaceWithText (cached + std::string ((size_t) c.extraBytes, ' ')));
        // The cache's age is set through its modification time, measured back from the pinned
        // clock.
        ASSERT_TRUE (cache().setLastModificationTime (now - c.age));

        const auto result = check (config);

        EXPECT_EQ (server.requests().size(), c.fetches ? 1 : 0);
        // Both 1.0.9 and 1.0.5 are above 1.0.1, so notice1 shows whichever source was used.
        EXPECT_EQ (result.notice1.text, c.fetches ? "Server 1.0.9 " : "Cached 1.0.5 ");

        // Whatever was done, the cache is fresh now.
        EXPECT_EQ (cache().getLastModificationTime().toMilliseconds() / 1000,
                   (c.fetches ? now : now - c.age).toMilliseconds() / 1000);
    }
}

//==============================================================================
// The worker and the notice box.

namespace
{
// Starts a job that holds a SafePointer to the box, so the job can see whether the box has gone,
// plus its own copy of the config. The job receives the runner's abort flag.
void startCheck (UpdateCheckRunner& runner, GUIAboutPageUpdateBox& box, const VersionCheckConfig& config)
{
    runner.start ([box = juce::Component::SafePointer<GUIAboutPageUpdateBox> (&box), config] (const std::atomic<bool>& abort)
    {
        GUIAboutPage::runVersionCheck (box, config, abort);
    });
}
} // namespace

TEST_F (UpdateCheckTest, TheResultReachesTheBoxOnTheMessageThread)
{
    LocalHttpsServer server (fullReply);
    ASSERT_TRUE (server.isRunning());
    auto runner = UpdateCheckRunner::acquire();

    GUIAboutPageUpdateBox box;
    box.setSize (495, 167);
    startCheck (*runner, box, configFor (server));
    // Waits up to 15 s for the job to finish; the result has only been posted by then.
    ASSERT_TRUE (runner->waitUntilIdle (15000));

    // Posted, not applied: only the message thread writes the box, and its timer shows it.
    EXPECT_EQ (box.label1.getText(), "Check for updates:");
    // Pumping messages for 400 ms runs the posted notices and then the box's timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    EXPECT_EQ (box.label1.getText(), "Version 1.0.2 is out: ");
    EXPECT_EQ (box.link1.getButtonText(), "download it");
    EXPECT_EQ (box.label2.getText(), "Sale ");
    EXPECT_FALSE (box.isTimerRunning());
}

TEST_F (UpdateCheckTest, BoxesDestroyedDuringStalledChecksDoNotWaitAndDropTheResult)
{
    LocalHttpsServer server ("", 200, Mode::stall, 30);
    ASSERT_TRUE (server.isRunning());
    auto runner = UpdateCheckRunner::acquire();
    auto config = configFor (server);
    config.totalTimeoutMs = 8000;

    // Two overlapping checks, each box gone long before its check ends (the bound is far
    // under the time-out and loose enough for a loaded machine).
    for (int i = 0; i < 2; ++i)
    {
        // Each box is destroyed right after its check starts, while the server is still stalled.
        // Its destructor must return within 2 s, so it does not wait for the check to end.
        auto box = std::make_unique<GUIAboutPageUpdateBox>();
        startCheck (*runner, *box, config);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        box.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    }

    // Both checks are left to finish through the 8 s time-out, then messages are pumped. Results
    // aimed at boxes that are gone must be dropped.
    ASSERT_TRUE (runner->waitUntilIdle (30000));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_GE (server.requests().size(), 1);
}

TEST_F (UpdateCheckTest, TheLastHolderStopsRunningChecksWithoutWaitingForTheTimeOut)
{
    LocalHttpsServer server ("", 200, Mode::stall, 60);
    ASSERT_TRUE (server.isRunning());
    auto runner = UpdateCheckRunner::acquire();
    auto secondHolder = UpdateCheckRunner::acquire();
    // While any holder is alive, acquire hands out the same runner.
    EXPECT_EQ (runner, secondHolder);

    // Two checks with caches of their own, so both wait on the server (10 s time-out).
    GUIAboutPageUpdateBox box;
    auto config = configFor (server);

    for (const char* name : { "first", "second" })
    {
        config.cacheFile = dravik::test::testHome().getChildFile (name);
        startCheck (*runner, box, config);
    }

    // Polls for up to 5 s until both requests have arrived, so the stop below really interrupts
    // checks that are waiting on the server.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (server.requests().size() < 2 && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (20);

    ASSERT_EQ (server.requests().size(), 2);

    // Dropping a holder that is not the last leaves the runner alive and still current.
    secondHolder.reset();
    EXPECT_EQ (UpdateCheckRunner::current(), runner);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Releasing the last holder must stop both checks through the abort flag in under 3 s, well
    // short of the 10 s time-out. After that, current() is null.
    runner.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 3000.0);
    EXPECT_EQ (UpdateCheckRunner::current(), nullptr);

    // Stopped checks hand nothing over.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (box.label1.getText(), "Check for updates:");
}

// Each processor holds the shared runner. Two processors give one runner, which survives the first
// processor and ends with the last. No runner may exist when the test starts.
TEST (UpdateCheckRunnerLife, ProcessorsShareOneRunnerThatEndsWithTheLast)
{
    EXPECT_EQ (UpdateCheckRunner::current(), nullptr);

    auto first = std::make_unique<DravikAudioProcessor>();
    auto second = std::make_unique<DravikAudioProcessor>();
    const auto* runner = UpdateCheckRunner::current().get();
    ASSERT_NE (runner, nullptr);

    first.reset();
    EXPECT_EQ (UpdateCheckRunner::current().get(), runner);

    second.reset();
    EXPECT_EQ (UpdateCheckRunner::current(), nullptr);
}

//==============================================================================
// Something other than a cache of our own where the cache belongs.

namespace
{
// Something placed where the cache belongs: a name for the trace, a function that builds it at a
// path and reports success, and whether a check may replace it with a regular file.
struct ForeignCache
{
    const char* name;
    std::function<bool (const juce::File&)> make;
    bool replaceable; // the check may put a regular file of its own in its place
};

// The target of the dangling link. It is never created, and the tests require that a check never
// creates it through the link.
juce::File linkTarget() { return dravik::test::testHome().getChildFile ("linked-cache"); }

std::vector<ForeignCache> foreignCaches()
{
    const auto linkTo = [] (const char* target)
    {
        // createSymbolicLink makes a link at f that points to target, replacing whatever was at f.
        return [target] (const juce::File& f) { return juce::File (target).createSymbolicLink (f, true); };
    };

    return {
        { "FIFO", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0644) == 0; }, true },
        { "link to /dev/zero", linkTo ("/dev/zero"), true },
        { "link to /dev/urandom", linkTo ("/dev/urandom"), true },
        { "folder", [] (const juce::File& f) { return f.createDirectory() && f.getChildFile ("keep").replaceWithText ("x"); }, false },
        { "dangling link", [] (const juce::File& f) { return linkTarget().createSymbolicLink (f, true); }, true },
    };
}

// A real folder is deleted recursively. Anything else, including a link to a folder, is removed as
// a single entry, so a link's target is not followed.
void removeWhateverIsAt (const juce::File& f)
{
    if (f.isDirectory() && ! f.isSymbolicLink())
        f.deleteRecursively();
    else
        f.deleteFile();

    linkTarget().deleteFile();
}

bool isRegularFileItself (const juce::File& f)
{
    struct stat info {};
    // lstat neither follows a link nor opens the path. A link to a regular file therefore does not
    // count, and a FIFO cannot block this check.
    return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

// A reader stuck in opening a FIFO goes on once a writer has come and gone.
void releaseFifoReaders (const juce::File& f)
{
    // O_NONBLOCK makes this open return at once. If a reader is waiting on the FIFO it is
    // released; if not, the open fails and that result is ignored.
    const int fd = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd >= 0)
        ::close (fd);
}

// As fresh as can be: an hour after whatever time the thing there carries.
std::function<juce::Time()> clockOneHourAfter (const juce::File& f)
{
    // exists() follows links, so a dangling link falls back to the real clock. For anything else
    // the clock is set one hour past its time, so freshness cannot be the reason for a fetch; only
    // the kind of thing found there can.
    const auto now = f.exists() ? f.getLastModificationTime() + juce::RelativeTime::hours (1) : juce::Time::getCurrentTime();
    return [now] { return now; };
}
} // namespace

TEST_F (UpdateCheckTest, OnlyARegularFileIsReadAsTheCacheAnythingElseIsFetchedAgain)
{
    for (const auto& c : foreignCaches())
    {
        SCOPED_TRACE (c.name);
        removeWhateverIsAt (cache());
        ASSERT_TRUE (c.make (cache()));

        LocalHttpsServer server (fullReply);
        ASSERT_TRUE (server.isRunning());
        auto config = configFor (server);
        config.now = clockOneHourAfter (cache());

        // The check runs on its own thread, so a hang can be seen after 3 s and undone instead of
        // blocking the test forever.
        auto checked = std::async (std::launch::async, [config] { return check (config); });
        const bool prompt = checked.wait_for (std::chrono::seconds (3)) == std::future_status::ready;

        // The reader is released even when the test is going to fail, so get() below still
        // returns.
        if (! prompt)
            releaseFifoReaders (cache());

        const auto result = checked.get();
        EXPECT_TRUE (prompt);

        // Every foreign case leads to a fetch and a notice built from the reply, and nothing is
        // written through the dangling link.
        EXPECT_EQ (server.requests().size(), 1);
        EXPECT_EQ (result.notice1.text, "Version 1.0.2 is out: ");
        EXPECT_FALSE (linkTarget().exists());

        if (! c.replaceable)
            EXPECT_TRUE (cache().getChildFile ("keep").existsAsFile());
        else if (isRegularFileItself (cache())) // the test must not block on a FIFO either
            EXPECT_EQ (fileBytes (cache()), fullReplyCached);
        else
            ADD_FAILURE() << "no regular file in the cache's place";
    }

    removeWhateverIsAt (cache());
}

TEST_F (UpdateCheckTest, UnloadingDuringACheckIsPromptWhateverIsInTheCachesPlace)
{
    auto cases = foreignCaches();
    // An extra case: a regular file with all permissions removed, which a check may still replace.
    cases.push_back ({ "file without permissions", [] (const juce::File& f)
    {
        return f.replaceWithText (fullReplyCached) && ::chmod (f.getFullPathName().toRawUTF8(), 0) == 0;
    }, true });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeWhateverIsAt (cache());
        ASSERT_TRUE (c.make (cache()));

        LocalHttpsServer server (fullReply);
        ASSERT_TRUE (server.isRunning());
        auto config = configFor (server);
        config.now = clockOneHourAfter (cache());

        auto runner = UpdateCheckRunner::acquire();
        GUIAboutPageUpdateBox box;
        startCheck (*runner, box, config);

        // The last holder lets go while the check is under way, as when the host unloads us.
        const auto start = juce::Time::getMillisecondCounterHiRes();
        // The reset runs on another thread so that a blocked stop can be detected after 2 s. The
        // lambda holds runner by reference, so get() must join it before runner goes out of scope.
        auto unloaded = std::async (std::launch::async, [&runner] { runner.reset(); });
        const bool prompt = unloaded.wait_for (std::chrono::seconds (2)) == std::future_status::ready;

        if (! prompt)
            releaseFifoReaders (cache());

        unloaded.get();
        EXPECT_TRUE (prompt);
        // Unloading must finish within 1 s. It must leave no runner and nothing written through
        // the link. The cache's place must hold either a regular file or the untouched folder.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ (UpdateCheckRunner::current(), nullptr);
        EXPECT_FALSE (linkTarget().exists());
        EXPECT_TRUE (c.replaceable ? isRegularFileItself (cache()) : cache().getChildFile ("keep").existsAsFile());
    }

    removeWhateverIsAt (cache());
}
