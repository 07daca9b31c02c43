// Opening links and revealing folders: what reaches the launcher, and that the real launcher
// hands arguments over as they are, with no shell in between.

#include "platform/MakerAddresses.h"
#include "platform/OpenUrl.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace korv::platform;

namespace
{
// Installs a ScopedLauncher whose callback records each launch and reports success, so no real
// program is started.
struct RecordingLauncher
{
    RecordingLauncher()
        : scope ([this] (const juce::StringArray& arguments)
          {
              launched.add (arguments.joinIntoString ("\n"));
              return true;
          })
    {
    }

    // Declared before scope, so launched already exists when scope is built with a callback that
    // writes into it.
    juce::StringArray launched;
    ScopedLauncher scope;
};
} // namespace

TEST (OpenUrl, OnlyWellFormedHttpsAddressesReachTheLauncher)
{
    const std::string longPath (2048 - std::string ("https://a/").size(), 'p');

    const std::pair<juce::String, bool> cases[] {
        { "https://korvane.example/support/", true },
        { "https://korvane.example", true },
        { "https://127.0.0.1:8443/x?y=1&z=%20#top", true },
        { "https://[::1]/", true },
        { "https://a/b-c_d.e~f!$&'()*+,;=:@/?", true },
        { "https://a/" + longPath, true },                 // 2048 characters
        { "https://a/" + longPath + "p", false },          // 2049
        { "", false },
        { "http://korvane.example/", false },
        { "HTTPS://korvane.example/", false },
        { "file:///bin/sh", false },
        { "javascript:alert(1)", false },
        { "https://", false },
        { "https:///path", false },
        { "https://a\"$(touch x)\"", false },
        { "https://a/\"$(touch x)\"", false },
        { "https://a/b c", false },
        { "https://a/b\tc", false },
        { "https://a/b\nc", false },
        { "https://a/\x01", false },
        { "https://a/<b>", false },
        { "https://a/\\b", false },
        { "https://a/^b", false },
        { "https://a/`id`", false },
        { "https://a/{b}", false },
        { "https://a/|b", false },
        { "https://a/%zz", false },
        { "https://a/%4", false },
        { "https://user@a/", false },
        { "https://-a/", false },
        { "https://a_b/", false },
        { "https://a:/", false },
        { "https://a:99999/", false },
        { "https://[]/", false },
        { "https://[zz]/", false },
        { juce::String::fromUTF8 ("https://a/\xc3\xa9"), false },
    };

    for (const auto& [url, opens] : cases)
    {
        // A fresh recorder for each case, so launches never carry over from one case to the next.
        RecordingLauncher recorder;

        EXPECT_EQ (openUrl (url), opens) << url;
        // An accepted address must produce exactly one launch, xdg-open followed by the URL; a
        // refused one must produce none.
        EXPECT_EQ (recorder.launched, opens ? juce::StringArray ("xdg-open\n" + url) : juce::StringArray()) << url;
    }
}

TEST (OpenUrl, OnlyExistingFoldersAreRevealed)
{
    const auto home = dravik::test::testHome();
    // A folder name full of shell syntax must still be revealed, and it must be handed over whole
    // as one argument.
    const auto odd = home.getChildFile ("a $(touch pwned) ; `id` \"b\"");
    ASSERT_TRUE (odd.createDirectory());
    const auto file = home.getChildFile ("plain.txt");
    ASSERT_TRUE (file.create());

    // Existing folders are revealed; a plain file, a missing path and a default File are not.
    const std::pair<juce::File, bool> cases[] {
        { odd, true },
        { home, true },
        { file, false },
        { home.getChildFile ("missing"), false },
        { juce::File(), false },
    };

    for (const auto& [folder, reveals] : cases)
    {
        RecordingLauncher recorder;

        EXPECT_EQ (revealFolder (folder), reveals) << folder.getFullPathName();
        EXPECT_EQ (recorder.launched,
                   reveals ? juce::StringArray ("xdg-open\n" + folder.getFullPathName()) : juce::StringArray());
    }
}

TEST (OpenUrl, TheRealLauncherPassesArgumentsWithoutAShell)
{
    // A stand-in xdg-open first on PATH writes its arguments, one per line, into a file.
    const auto home = dravik::test::testHome();
    const auto bin = home.getChildFile ("bin");
    ASSERT_TRUE (bin.createDirectory());
    const auto fake = bin.getChildFile ("xdg-open");
    const auto output = home.getChildFile ("arguments.txt");
    // The script writes to a .tmp file and renames it, so the output file appears complete; the
    // poll below waits only for it to exist and would otherwise read half-written text.
    ASSERT_TRUE (fake.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$DRAVIK_FAKE_OUT.tmp\"\n"
                                       "mv \"$DRAVIK_FAKE_OUT.tmp\" \"$DRAVIK_FAKE_OUT\"\n", false, false, "\n"));
    ASSERT_TRUE (fake.setExecutePermission (true));

    const juce::String oldPath (std::getenv ("PATH"));
    const auto oldDirectory = juce::File::getCurrentWorkingDirectory();
    setenv ("PATH", (bin.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    setenv ("DRAVIK_FAKE_OUT", output.getFullPathName().toRawUTF8(), 1);
    // The working directory becomes home, so any expanded "touch pwned" would create its file
    // there, where the checks at the end look.
    home.setAsCurrentWorkingDirectory();

    auto launchedArguments = [&output]
    {
        // The script finishes on its own schedule, so this waits up to ten seconds for the file.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! output.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);

        auto text = output.loadFileAsString();
        // Deleting the file makes the next call wait for fresh output.
        output.deleteFile();
        return text;
    };

    const auto folder = home.getChildFile ("x $(touch pwned) `touch pwned2` y");
    ASSERT_TRUE (folder.createDirectory());

    EXPECT_TRUE (revealFolder (folder));
    // A single line holding the full path shows the name arrived as one unsplit, unexpanded
    // argument.
    EXPECT_EQ (launchedArguments(), folder.getFullPathName() + "\n");

    EXPECT_TRUE (openUrl ("https://korvane.example/$(touch%20pwned);'x'"));
    EXPECT_EQ (launchedArguments(), "https://korvane.example/$(touch%20pwned);'x'\n");

    setenv ("PATH", oldPath.toRawUTF8(), 1);
    unsetenv ("DRAVIK_FAKE_OUT");
    oldDirectory.setAsCurrentWorkingDirectory();

    // No file means neither the $(...) nor the backtick commands in the folder name or the URL
    // were run by a shell.
    EXPECT_FALSE (home.getChildFile ("pwned").exists());
    EXPECT_FALSE (home.getChildFile ("pwned2").exists());
}

TEST (OpenUrl, WithoutXdgOpenNothingIsStarted)
{
    const juce::String oldPath (std::getenv ("PATH"));
    // PATH holds only the test home directory, where xdg-open is expected not to be found, so
    // openUrl must report false.
    setenv ("PATH", dravik::test::testHome().getFullPathName().toRawUTF8(), 1);

    EXPECT_FALSE (openUrl ("https://korvane.example/"));

    setenv ("PATH", oldPath.toRawUTF8(), 1);
}

TEST (MakerAddresses, SupportPageAndWebsiteAreOnTheMakersDomain)
{
    EXPECT_EQ (makerWebDomain(), "korvane.example");
    EXPECT_EQ (makerWebsiteUrl(), "https://korvane.example");
    EXPECT_EQ (supportPageUrl(), "https://korvane.example/support/");
    EXPECT_EQ (supportLinkText(), "korvane.example/support");
    // .invalid is a reserved top-level domain that never resolves.
    EXPECT_TRUE (updateHost().endsWith (".invalid"));
    // Both maker addresses must pass isOpenableUrl.
    EXPECT_TRUE (isOpenableUrl (supportPageUrl()));
    EXPECT_TRUE (isOpenableUrl (makerWebsiteUrl()));
}
