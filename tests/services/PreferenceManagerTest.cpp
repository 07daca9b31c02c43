/*
 * Tests the settings store kept as Dravik.settings in the product folder. Reads return the given
 * default until a value exists. A write is on disk when the call returns, and it merges with what
 * other instances wrote meanwhile. Listeners hear of a change only once the message loop runs. A
 * file that does not parse is neither read nor overwritten. RecordingListener appends its tag to a
 * shared log, so the order of calls across listeners can be checked.
 */
#include "core/PreferenceManager.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace dravik::test;

namespace
{
struct RecordingListener : korv::IPreferenceManagerListener
{
    // Keeps a reference to the log, so the log must outlive the listener.
    RecordingListener (std::vector<int>& log, int id) : calls (log), tag (id) {}
    void preferenceChanged() override { calls.push_back (tag); }

    std::vector<int>& calls;
    int tag;
};

class Preferences : public ::testing::Test
{
protected:
    static juce::File expectedFile() { return testConfigHome().getChildFile ("Korvane/Dravik/Dravik.settings"); }

    ProductInfo info = dravikProductInfo();
};
} // namespace

TEST_F (Preferences, FileLivesInTheProductFolderAndIsCreatedByTheFirstWrite)
{
    korv::PreferenceManager preferences (info);

    EXPECT_EQ (preferences.getSettingsFile(), expectedFile());
    EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 100.0);
    // Reading a missing value does not create the file.
    EXPECT_FALSE (expectedFile().exists());

    preferences.setPreference ("GlobalUISize", 125.0);

    // On disk when the call returns, not after the save delay.
    ASSERT_TRUE (expectedFile().existsAsFile());
    EXPECT_TRUE (readBytes (expectedFile()).contains ("GlobalUISize"));
    // A fresh instance reading 125 shows the value was stored on disk, not only held in memory.
    EXPECT_EQ (korv::PreferenceManager (info).getPreference ("GlobalUISize", 100.0), 125.0);
}

TEST_F (Preferences, ChangeNotifiesEachListenerOnceLaterLastAddedFirst)
{
    korv::PreferenceManager preferences (info);
    std::vector<int> calls;
    RecordingListener first (calls, 1), second (calls, 2);

    preferences.addListener (&first);
    preferences.addListener (&second);
    // Adding first again and adding nullptr are expected to change nothing: each listener should
    // get one call per change.
    preferences.addListener (&first);
    preferences.addListener (nullptr);

    preferences.setPreference ("Tooltips", 0.0);

    EXPECT_EQ (preferences.getPreference ("Tooltips", 1.0), 0.0);
    // Nothing is called inside setPreference; the calls come only after pumpMessages, with the
    // last-added listener first.
    EXPECT_TRUE (calls.empty());

    pumpMessages();
    EXPECT_EQ (calls, (std::vector<int> { 2, 1 }));

    // The same value again is no change.
    calls.clear();
    preferences.setPreference ("Tooltips", 0.0);
    pumpMessages();
    EXPECT_TRUE (calls.empty());

    preferences.removeListener (&second);
    // Removing a listener that is already gone is harmless.
    preferences.removeListener (&second);
    preferences.setPreference ("Tooltips", 1.0);
    pumpMessages();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));

    // Removed before the listener goes out of scope, so the manager no longer holds its address.
    preferences.removeListener (&first);
}

TEST_F (Preferences, TextValuesRoundTrip)
{
    korv::PreferenceManager preferences (info);

    EXPECT_EQ (preferences.getPreference ("DefaultPreset", juce::String ("fallback")), "fallback");

    preferences.setPreference ("DefaultPreset", juce::String ("/some/where/A preset.kv"));
    EXPECT_EQ (preferences.getPreference ("DefaultPreset", juce::String()), "/some/where/A preset.kv");
}

TEST_F (Preferences, ReadSeesAnotherInstancesWriteWithoutNotification)
{
    korv::PreferenceManager mine (info), other (info);
    std::vector<int> calls;
    RecordingListener listener (calls, 1);
    mine.addListener (&listener);

    EXPECT_EQ (mine.getPreference ("GlobalUISize", 100.0), 100.0);

    other.setPreference ("GlobalUISize", 150.0);

    // A write by another instance shows on this instance's next read. It fires no notification
    // here, because the change did not pass through this instance.
    EXPECT_EQ (mine.getPreference ("GlobalUISize", 100.0), 150.0);
    pumpMessages();
    EXPECT_TRUE (calls.empty());

    mine.removeListener (&listener);
}

TEST_F (Preferences, WriteKeepsWhatAnotherInstanceWroteMeanwhile)
{
    korv::PreferenceManager mine (info), other (info);
    mine.setPreference ("Tooltips", 1.0);

    other.setPreference ("Tooltips", 0.0);
    // mine still knows Tooltips as 1. Its later write must take the file's 0 from other rather
    // than write its own stale value back, so a fresh instance sees both 0 and 80.
    mine.setPreference ("GlobalUISize", 80.0);

    korv::PreferenceManager fresh (info);
    EXPECT_EQ (fresh.getPreference ("Tooltips", 1.0), 0.0);
    EXPECT_EQ (fresh.getPreference ("GlobalUISize", 100.0), 80.0);
}

TEST_F (Preferences, GarbageFileReadsAsDefaultsAndIsNeverOverwritten)
{
    const juce::String garbage ("this is not a properties file <<<");
    writeFile (expectedFile(), garbage);

    {
        korv::PreferenceManager preferences (info);
        std::vector<int> calls;
        RecordingListener listener (calls, 1);
        preferences.addListener (&listener);

        EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 100.0);
        EXPECT_EQ (preferences.getPreference ("DefaultPreset", juce::String ("d")), "d");

        preferences.setPreference ("GlobalUISize", 125.0);
        preferences.setPreference ("DefaultPreset", juce::String ("x"));
        // While the file does not parse, writes are dropped, so the read still gives the default
        // 100 and no listener is told.
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 100.0);

        pumpMessages();
        EXPECT_TRUE (calls.empty());
        preferences.removeListener (&listener);
    }

    // The unparseable bytes survive two writes and the manager's destruction unchanged.
    EXPECT_EQ (readBytes (expectedFile()), garbage);

    // Repairing the file restores normal operation at the next read.
    korv::PreferenceManager preferences (info);
    // Deleting the file counts as repair: the next write creates a fresh file that reads back
    // normally.
    expectedFile().deleteFile();
    preferences.setPreference ("GlobalUISize", 125.0);
    EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 125.0);
}

TEST_F (Preferences, GarbageAppearingAfterAReadIsNotOverwrittenEither)
{
    korv::PreferenceManager preferences (info);
    preferences.setPreference ("GlobalUISize", 125.0);

    const juce::String garbage ("garbage");
    writeFile (expectedFile(), garbage);
    // Garbage written after a successful write also blocks this later write.
    preferences.setPreference ("GlobalUISize", 80.0);

    EXPECT_EQ (readBytes (expectedFile()), garbage);
}

TEST_F (Preferences, BuiltAndDestroyedOnAHostThreadUnderTheMessageManagersLock)
{
    // The listener registration and its removal change a JUCE broadcaster: both wait for the
    // message thread (this one) to hand over its lock.
    std::unique_ptr<korv::PreferenceManager> preferences;
    std::atomic<bool> done { false };
    // Pumps in 10 ms slices, up to 200 of them (about 2 seconds), so the waiting thread can take
    // the lock. Returns whether that thread finished.
    auto pumpUntilDone = [&done]
    {
        for (int i = 0; i < 200 && ! done.load(); ++i)
            pumpMessages (10);
        return done.load();
    };

    // Construction on this other thread blocks until this thread pumps messages.
    std::thread builder ([&] { preferences = std::make_unique<korv::PreferenceManager> (info); done = true; });
    EXPECT_TRUE (pumpUntilDone());
    builder.join();

    preferences->setPreference ("GlobalUISize", 125.0);
    EXPECT_EQ (preferences->getPreference ("GlobalUISize", 100.0), 125.0);

    done = false;
    std::thread closer ([&] { preferences.reset(); done = true; });
    // Sleeps 200 ms without pumping, so the closer thread must still be blocked when checked.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    EXPECT_FALSE (done.load()); // still waiting for the lock
    EXPECT_TRUE (pumpUntilDone());
    closer.join();
}
