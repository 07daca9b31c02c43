#include "about/VersionChecker.h"
#include "core/Enums.h"
#include "plugin/PluginProcessor.h"
#include "platform/ApplicationDataFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <vector>

// Damaged files in our own places (a partial write, a disk error, random bytes): the settings
// store, the preferences file and the update cache read as if they were not there, with nothing
// read past a buffer.

namespace
{
using Bytes = std::vector<unsigned char>;

const juce::StringArray storeDefaults { "0.65", "1", "0" };

juce::File storeFile() { return Enums::getKorvaneFolder ("Dravik-Free").getChildFile (".settings"); }
juce::File preferencesFile() { return korv::platform::productFolder ("Korvane", "Dravik").getChildFile ("Dravik.settings"); }

void writeBytes (const juce::File& file, const Bytes& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}

Bytes bytesOf (const std::string& text) { return Bytes (text.begin(), text.end()); }

std::string shown (const Bytes& bytes)
{
    return juce::String::toHexString (bytes.data(), (int) bytes.size()).toStdString();
}

juce::StringArray freshlyReadStore()
{
    Enums::_settings.clear();
    return Enums::getSettings();
}

// Short files of bytes that matter to the readers (separators, markup, lead and continuation
// bytes) mixed with any byte at all. Every other file carries a byte that no UTF-8 text holds
// (C0, C1, F5 to FF) somewhere, so it is certainly not text.
class RandomFiles
{
public:
    struct File
    {
        Bytes bytes;
        bool certainlyNotText;
    };

    File next()
    {
        const std::string structural = "uiscale:checkforupdates\r\n<>/=\"PROPERTIESVALUE 0.8\t";
        const unsigned char leads[] { 0xc3, 0xe2, 0xf0, 0xf4, 0xed, 0xe0, 0x80, 0xbf, 0xa0, 0x00 };

        File file;
        const auto length = 1 + (int) (engine() % 24);

        for (int i = 0; i < length; ++i)
        {
            const auto pick = engine() % 4;
            file.bytes.push_back (pick == 0 ? (unsigned char) structural[engine() % structural.size()]
                                  : pick == 1 ? leads[engine() % std::size (leads)]
                                              : (unsigned char) (engine() % 256));
        }

        file.certainlyNotText = (count++ % 2) == 0;

        if (file.certainlyNotText)
        {
            const unsigned char never[] { 0xc0, 0xc1, 0xf5, 0xf8, 0xfe, 0xff };
            file.bytes[engine() % file.bytes.size()] = never[engine() % std::size (never)];
        }

        return file;
    }

private:
    std::mt19937 engine { 20240611u };
    int count = 0;
};

constexpr int randomFilesPerReader = 2000;

// One update check that may not contact anything: a fetch it starts ends at once, as a failure.
VersionChecker::Result checkWithoutNetwork()
{
    auto config = VersionCheckConfig::standard();
    config.url = "https://127.0.0.1:1/";
    config.connectTimeoutMs = 1000;
    config.totalTimeoutMs = 1000;
    const std::atomic<bool> abort { true };
    return VersionChecker::run (config, abort);
}
} // namespace

TEST (DamagedFiles, AStoreThatIsNoUtf8TextReadsAsTheDefaults)
{
    // Each would set every entry were it text.
    const std::string good = "uiscale:0.8\r\ncheckforupdates:0\r\n:1";
    const struct { const char* name; Bytes bytes; } cases[] {
        { "BA 01, a partial write", { 0xba, 0x01 } },
        { "a lone continuation byte", bytesOf (good + "\x80") },
        { "a character cut short at the end", bytesOf (good + "\xc3") },
        { "an overlong form", bytesOf (good + "\xc0\xaf") },
        { "a surrogate", bytesOf (good + "\xed\xa0\x80") },
        { "past U+10FFFF", bytesOf (good + "\xf4\x90\x80\x80") },
        { "a zero byte", bytesOf (good + std::string (1, '\0') + "x") },
        { "damage before good lines", bytesOf ("\xff\r\n" + good) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeBytes (storeFile(), c.bytes);
        EXPECT_EQ (freshlyReadStore(), storeDefaults);

        // The next write replaces the damage with a whole file.
        Enums::setSetting (1, "0");
        EXPECT_EQ (freshlyReadStore(), juce::StringArray ({ "0.65", "0", "0" }));
    }

    // The same lines as text are taken, a character beyond ASCII included.
    writeBytes (storeFile(), bytesOf (good + "\r\nuiscale:0.8\xc3\xa9"));
    EXPECT_EQ (freshlyReadStore().joinIntoString ("|"), juce::String::fromUTF8 ("0.8\xc3\xa9|0|1"));
    Enums::_settings.clear();
}

TEST (DamagedFiles, RandomShortStoreFilesNeverCrashAndDamagedOnesReadAsTheDefaults)
{
    RandomFiles random;

    for (int i = 0; i < randomFilesPerReader; ++i)
    {
        const auto file = random.next();
        writeBytes (storeFile(), file.bytes);
        const auto settings = freshlyReadStore();

        ASSERT_EQ (settings.size(), 3) << shown (file.bytes);
        if (file.certainlyNotText)
        {
            ASSERT_EQ (settings, storeDefaults) << shown (file.bytes);
        }
    }

    Enums::_settings.clear();
}

TEST (DamagedFiles, RandomShortPreferencesFilesReadAsTheDefaultsAndAreNotWrittenOver)
{
    DravikAudioProcessor p;
    auto& preferences = p.core.getPreferenceManager();
    RandomFiles random;

    for (int i = 0; i < randomFilesPerReader; ++i)
    {
        // Too short to be a properties document, text or not.
        const auto file = random.next();
        writeBytes (preferencesFile(), file.bytes);

        ASSERT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 100.0) << shown (file.bytes);
        ASSERT_EQ (preferences.getPreference ("Tooltips", juce::String ("d")), "d") << shown (file.bytes);

        preferences.setPreference ("GlobalUISize", 80.0);
        juce::MemoryBlock after;
        ASSERT_TRUE (preferencesFile().loadFileAsData (after));
        ASSERT_TRUE (after.matches (file.bytes.data(), file.bytes.size())) << shown (file.bytes);
    }
}

TEST (DamagedFiles, RandomShortUpdateCachesNeverCrashAndDamagedOnesCountAsNoCache)
{
    const auto cache = VersionChecker::getVerCheckFile();
    RandomFiles random;

    for (int i = 0; i < randomFilesPerReader; ++i)
    {
        // Written just now, so the cache is fresh and is read.
        const auto file = random.next();
        writeBytes (cache, file.bytes);
        const auto result = checkWithoutNetwork();

        if (file.certainlyNotText)
        {
            // As with no cache at all: a fetch was tried, and its failure left an empty cache.
            ASSERT_EQ (result.latestVersion, 0) << shown (file.bytes);
            ASSERT_TRUE (result.notice1.isEmpty() && result.notice2.isEmpty()) << shown (file.bytes);
            ASSERT_EQ (cache.getSize(), 0) << shown (file.bytes);
        }
    }
}
