/*
 * Tests the settings store in Enums. getSettings fills the Enums::_settings cache from a
 * ".settings" file under the config home only when the cache is empty. The cache holds three
 * entries in a fixed order: uiscale, checkforupdates and an entry with an empty key. setSetting
 * changes one entry in the cache and writes the whole list back to the file. Clearing _settings
 * makes the next getSettings read the file again, as a new process would. Each test runs in the
 * fresh home that the test environment sets up.
 */
#include "core/Enums.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace dravik::test;

namespace
{
// Each test starts as a freshly loaded plug-in would: nothing read yet.
class SettingsStore : public ::testing::Test
{
protected:
    // Both steps empty the cache: each test then starts with a read from disk, and no test leaves
    // cached values behind for the next one.
    void SetUp() override { Enums::_settings.clear(); }
    void TearDown() override { Enums::_settings.clear(); }

    static juce::File storeFolder() { return testConfigHome().getChildFile ("Korvane/Dravik-Free"); }
    static juce::File settingsFile() { return storeFolder().getChildFile (".settings"); }
};
} // namespace

TEST_F (SettingsStore, FreshAccountGetsDefaultsAndOnlyAWriteMakesTheFile)
{
    const auto settings = Enums::getSettings();

    // Defaults in index order: uiscale 0.65, checkforupdates 1, and 0 for the entry with the empty
    // key.
    EXPECT_EQ (settings, juce::StringArray ({ "0.65", "1", "0" }));
    // Reading the defaults creates no file; only setSetting writes one.
    EXPECT_FALSE (settingsFile().exists());

    Enums::setSetting (1, "0");
    ASSERT_TRUE (settingsFile().existsAsFile());
    // With the cache emptied, the next read comes from the file, so a "0" here proves that the
    // write reached the disk.
    Enums::_settings.clear();
    EXPECT_EQ (Enums::getSettings()[1], "0");
}

TEST_F (SettingsStore, ReadsTheFileLineByLineSkippingWhatIsNotAnEntry)
{
    struct Case { const char* name; juce::String content; juce::StringArray expected; };
    // An entry is taken only from a line with exactly one colon whose key matches exactly, case
    // and blanks included. A later line overrides an earlier one. LF, CR and CRLF all end a line.
    // A one-character line such as ":" is skipped, whereas "checkforupdates:" sets an empty value.
    // In "good among bad", junk, foo:bar and checkforupdates:0:0 are dropped, so the result is
    // 1.0, 1 and 5.
    const Case cases[] {
        { "later line wins", "checkforupdates:0\r\ncheckforupdates:1", { "0.65", "1", "0" } },
        { "no colon", "checkforupdates", { "0.65", "1", "0" } },
        { "two colons", "checkforupdates:1:2", { "0.65", "1", "0" } },
        { "key case matters", "CheckForUpdates:0", { "0.65", "1", "0" } },
        { "blank kept in key", " checkforupdates:0", { "0.65", "1", "0" } },
        { "empty value", "checkforupdates:", { "0.65", "", "0" } },
        { "empty key", ":7", { "0.65", "1", "7" } },
        { "too short", "x\n:\n", { "0.65", "1", "0" } },
        { "LF and CR ends", "uiscale:0.8\ncheckforupdates:0\r:3", { "0.8", "0", "3" } },
        { "good among bad", "junk\r\nuiscale:1.0\r\nfoo:bar\r\ncheckforupdates:0:0\r\n:5",
          { "1.0", "1", "5" } },
    };

    for (const auto& c : cases)
    {
        // Emptied per case, so each case reads its own file instead of the previous case's cache.
        Enums::_settings.clear();
        writeFile (settingsFile(), c.content);
        EXPECT_EQ (Enums::getSettings(), c.expected) << c.name;
    }
}

TEST_F (SettingsStore, ReadsTheFileOnlyOncePerProcess)
{
    writeFile (settingsFile(), "checkforupdates:0");
    EXPECT_EQ (Enums::getSettings()[1], "0");

    writeFile (settingsFile(), "checkforupdates:1");
    // The file now says 1, but the cached 0 from the first read is still returned.
    EXPECT_EQ (Enums::getSettings()[1], "0");
}

TEST_F (SettingsStore, SetSettingWritesTheExactFileAndSurvivesANewProcess)
{
    Enums::setSetting (1, "0");

    // Keys are written in their fixed order, joined by CRLF, with no line end after the last
    // entry.
    EXPECT_EQ (readBytes (settingsFile()), juce::String ("uiscale:0.65\r\ncheckforupdates:0\r\n:0"));
    EXPECT_EQ (Enums::getSettings()[1], "0");

    // One file: nothing else is written next to it.
    EXPECT_EQ (storeFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    Enums::_settings.clear();
    // After a reload, only index 1 differs from the defaults.
    EXPECT_EQ (Enums::getSettings(), juce::StringArray ({ "0.65", "0", "0" }));

    Enums::setSetting (1, "1");
    Enums::_settings.clear();
    EXPECT_EQ (Enums::getSettings()[1], "1");
}

TEST_F (SettingsStore, SetSettingKeepsEntriesReadFromTheFile)
{
    // The file lists the empty key first. The write puts entries back in fixed order and keeps the
    // values that were read from the file.
    writeFile (settingsFile(), ":9\r\nuiscale:0.8");

    Enums::setSetting (1, "0");

    EXPECT_EQ (readBytes (settingsFile()), juce::String ("uiscale:0.8\r\ncheckforupdates:0\r\n:9"));
}

TEST_F (SettingsStore, IndexOutOfRangeChangesNothing)
{
    // Valid indices are 0 to 2; both calls fall outside that range.
    Enums::setSetting (3, "x");
    Enums::setSetting (-1, "x");

    EXPECT_EQ (Enums::getSettings(), juce::StringArray ({ "0.65", "1", "0" }));
    // JUCE reports size 0 for a missing file, so this checks that neither call created the file.
    EXPECT_EQ (settingsFile().getSize(), 0);
}

TEST_F (SettingsStore, UnwritableFileIsSilentAndTheValueHoldsInProcess)
{
    // A non-empty folder where the file should be: neither readable nor replaceable, also for root.
    writeFile (settingsFile().getChildFile ("keep"), "x");

    // The folder cannot be read as a file, so the defaults are returned.
    EXPECT_EQ (Enums::getSettings(), juce::StringArray ({ "0.65", "1", "0" }));
    Enums::setSetting (1, "0");

    // The failed write still leaves the new value in the cache.
    EXPECT_EQ (Enums::getSettings()[1], "0");
    EXPECT_TRUE (settingsFile().isDirectory());
}

TEST_F (SettingsStore, MakerFolderIsCreatedOnlyForANamedSubfolder)
{
    // An empty subfolder name returns the maker folder without creating it; a named subfolder is
    // created along with its parent.
    const auto maker = Enums::getKorvaneFolder ("");
    EXPECT_EQ (maker, testConfigHome().getChildFile ("Korvane"));
    EXPECT_FALSE (maker.exists());

    const auto child = Enums::getKorvaneFolder ("Dravik-Free");
    EXPECT_EQ (child, storeFolder());
    EXPECT_TRUE (child.isDirectory());
}

TEST_F (SettingsStore, AFileThatIsNoRegularFileReadsAsDefaultsAtOnce)
{
    // A FIFO would make the reading wait for a writer, /dev/zero would run without end.
    for (int kind = 0; kind < 3; ++kind)
    {
        Enums::_settings.clear();
        storeFolder().createDirectory();
        // The cases are: 0 a FIFO, 1 a link to /dev/zero, 2 a regular file of 120000 bytes. The
        // test expects even the large file to be ignored and to yield the defaults.
        if (kind == 0)
            ::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0644);
        else if (kind == 1)
            juce::File ("/dev/zero").createSymbolicLink (settingsFile(), true);
        else
            settingsFile().replaceWithText (juce::String::repeatedString ("uiscale:0.8\n", 10000));

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (Enums::getSettings(), juce::StringArray ({ "0.65", "1", "0" })) << kind;
        // Each read must return within one second, so an open that blocks or a read that never
        // ends fails here.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0) << kind;
        settingsFile().deleteFile();
    }
}

TEST_F (SettingsStore, ALinkInPlaceOfTheFileIsNeverFollowedToCreateOrWrite)
{
    // A write into a link is refused: the link and what it points to stay as they are, and the
    // value still holds for the rest of the process.
    const auto elsewhere = testHome().getChildFile ("elsewhere");

    for (const bool targetExists : { false, true })
    {
        SCOPED_TRACE (targetExists ? "link to a file elsewhere" : "dangling link");
        Enums::_settings.clear();
        storeFolder().createDirectory();
        // Removes the target left by the previous pass, so the dangling case really dangles.
        elsewhere.deleteFile();

        if (targetExists)
            writeFile (elsewhere, "checkforupdates:1");

        // The final true replaces anything already at the settings path.
        ASSERT_TRUE (elsewhere.createSymbolicLink (settingsFile(), true));

        Enums::getSettings();
        // Reading through a dangling link must not create its target.
        EXPECT_EQ (elsewhere.existsAsFile(), targetExists);

        Enums::setSetting (1, "0");
        EXPECT_EQ (Enums::getSettings()[1], "0");
        EXPECT_EQ (elsewhere.existsAsFile(), targetExists);
        EXPECT_TRUE (settingsFile().isSymbolicLink());
        // The link itself is left in place and still points at the same target.
        EXPECT_EQ (settingsFile().getLinkedTarget().getFullPathName(), elsewhere.getFullPathName());

        if (targetExists)
        {
            // The target's bytes are unchanged even though the cache now holds 0.
            EXPECT_EQ (readBytes (elsewhere), juce::String ("checkforupdates:1"));
        }

        settingsFile().deleteFile();
    }
}
