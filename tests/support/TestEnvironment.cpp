#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace dravik::test
{
namespace
{
juce::File currentHome;

// Each test gets its own HOME and XDG_CONFIG_HOME, so no test touches the real user's files
// and no test sees what another one left behind.
class FreshHomeListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        // Made atomically: test processes run in parallel and must never share a home.
        auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("dravik-test-home-XXXXXX").getFullPathName().toStdString();
        if (mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("mkdtemp");
            std::abort();
        }
        currentHome = juce::File (pattern);
        currentHome.getChildFile (".config").createDirectory();
        setenv ("HOME", currentHome.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", currentHome.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        // Folders made read-only by a test must not stop the clean-up.
        for (const auto& entry : juce::RangedDirectoryIterator (currentHome, true, "*",
                                                                juce::File::findFilesAndDirectories))
            entry.getFile().setReadOnly (false);

        currentHome.setReadOnly (false, true);
        currentHome.deleteRecursively();
    }
};

struct Registration
{
    Registration()
    {
        // Before main's InitGoogleTest: the listener list exists from static start-up.
        ::testing::UnitTest::GetInstance()->listeners().Append (new FreshHomeListener());
    }
};

Registration registration;
} // namespace

juce::File testHome() { return currentHome; }
juce::File testConfigHome() { return currentHome.getChildFile (".config"); }

juce::StringArray allNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

juce::File artefactFolder()
{
   #ifdef DRAVIK_TEST_ARTEFACTS
    juce::File folder (DRAVIK_TEST_ARTEFACTS);
   #else
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dravik-test-artefacts");
   #endif
    folder.createDirectory();
    return folder;
}

namespace
{
std::mutex allowedLock;
juce::StringArray allowedPlaces; // one entry per live AllowJuceAssertion
} // namespace

AllowJuceAssertion::AllowJuceAssertion (juce::String place) : where (std::move (place))
{
    const std::lock_guard<std::mutex> lock (allowedLock);
    allowedPlaces.add (where);
}

AllowJuceAssertion::~AllowJuceAssertion()
{
    const std::lock_guard<std::mutex> lock (allowedLock);
    allowedPlaces.remove (allowedPlaces.indexOf (where)); // one entry: others may still hold it
}

bool isAllowedJuceAssertion (const juce::String& message)
{
    const std::lock_guard<std::mutex> lock (allowedLock);

    for (const auto& place : allowedPlaces)
        if (message.endsWith (" " + place))
            return true;

    return false;
}
} // namespace dravik::test
