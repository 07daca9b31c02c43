#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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
        if (! removeTestFolder (currentHome))
            ADD_FAILURE() << "the test home " << currentHome.getFullPathName() << " could not be removed";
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

bool removeTestFolder (const juce::File& folder)
{
    // JUCE's recursive delete takes a socket for a folder (their modes share the folder bit) and
    // leaves it, and every folder above it, behind. Links are looked at, never followed.
    const std::function<bool (const std::string&)> remove = [&remove] (const std::string& path) {
        struct stat info {};
        if (::lstat (path.c_str(), &info) != 0)
            return errno == ENOENT;
        if (! S_ISDIR (info.st_mode))
            return ::unlink (path.c_str()) == 0;

        // A folder a test made read-only must not stop the clean-up.
        ::chmod (path.c_str(), (info.st_mode & 07777) | S_IRWXU);
        bool removed = true;
        for (const auto& name : rawNamesIn (path))
            removed = remove (path + "/" + name) && removed;
        return ::rmdir (path.c_str()) == 0 && removed;
    };
    return remove (folder.getFullPathName().toStdString());
}

juce::StringArray allNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

std::vector<std::string> rawNamesIn (const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* entries = ::opendir (folder.c_str()))
    {
        while (const auto* entry = ::readdir (entries))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                names.emplace_back (entry->d_name);
        ::closedir (entries);
    }
    std::sort (names.begin(), names.end());
    return names;
}

bool makeSocket (const juce::File& file)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const auto path = file.getFullPathName();
    if (size_t (path.getNumBytesAsUTF8()) >= sizeof (address.sun_path))
        return false;
    std::strcpy (address.sun_path, path.toRawUTF8());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    if (fd >= 0)
        ::close (fd);
    return bound;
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
