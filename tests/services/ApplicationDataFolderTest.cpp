/*
 * Checks where per-user application data lives. The config folder follows XDG_CONFIG_HOME only
 * when it holds an absolute path, and the maker and product folders are plain children of it that
 * the lookup leaves uncreated on disk.
 */
#include "platform/ApplicationDataFolder.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace dravik::test;

TEST (ApplicationDataFolder, FollowsXdgConfigHomeOnlyWhenAbsolute)
{
    const auto fallback = testHome().getChildFile (".config");
    const auto elsewhere = testHome().getChildFile ("elsewhere");

    // When set is false the variable is removed rather than emptied, so the unset case stays apart
    // from the empty-string case.
    struct Case { bool set; juce::String value; juce::File expected; };
    const Case cases[] {
        { true, elsewhere.getFullPathName(), elsewhere },
        { true, "", fallback },
        { true, "relative/config", fallback },
        { false, {}, fallback },
    };

    for (const auto& c : cases)
    {
        if (c.set)
            setenv ("XDG_CONFIG_HOME", c.value.toRawUTF8(), 1);
        else
            unsetenv ("XDG_CONFIG_HOME");

        // The streamed value names the failing case.
        EXPECT_EQ (korv::platform::userApplicationDataFolder(), c.expected)
            << (c.set ? c.value : juce::String ("(unset)"));
    }
}

TEST (ApplicationDataFolder, MakerAndProductFoldersAreChildrenAndNotCreated)
{
    const auto product = korv::platform::productFolder ("Korvane", "Dravik");

    EXPECT_EQ (korv::platform::makerFolder ("Korvane"), testConfigHome().getChildFile ("Korvane"));
    EXPECT_EQ (product, testConfigHome().getChildFile ("Korvane/Dravik"));
    EXPECT_FALSE (product.exists());
    EXPECT_FALSE (product.getParentDirectory().exists());
}
