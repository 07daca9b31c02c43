// The tests' own clean-up: a run leaves nothing behind in the temporary folder, whatever a test
// made in its home, and touches nothing a link in it leads to.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace dravik::test;

namespace
{
mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

TEST (TestFolders, EverythingATestMakesIsRemovedAndNothingALinkLeadsTo)
{
    // Outside the folder that goes: a file and a read-only folder that links lead to.
    const auto outside = testHome().getChildFile ("outside");
    ASSERT_TRUE (outside.getChildFile ("kept").createDirectory());
    ASSERT_TRUE (outside.getChildFile ("kept.txt").replaceWithText ("keep me"));
    ASSERT_EQ (::chmod (outside.getChildFile ("kept").getFullPathName().toRawUTF8(), 0555), 0);

    const auto folder = testHome().getChildFile ("made");
    ASSERT_TRUE (folder.getChildFile ("deep/deeper").createDirectory());
    ASSERT_TRUE (makeSocket (folder.getChildFile ("socket")));
    ASSERT_TRUE (makeSocket (folder.getChildFile ("deep/deeper/socket")));
    ASSERT_EQ (::mkfifo (folder.getChildFile ("deep/fifo").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (folder.getChildFile ("deep/deeper/file.txt").replaceWithText ("x"));
    ASSERT_TRUE (outside.getChildFile ("kept.txt").createSymbolicLink (folder.getChildFile ("to-file"), true));
    ASSERT_TRUE (outside.getChildFile ("kept").createSymbolicLink (folder.getChildFile ("deep/to-folder"), true));
    ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (folder.getChildFile ("dangling"), true));
    // Read-only and unreadable folders, one inside the other.
    ASSERT_EQ (::chmod (folder.getChildFile ("deep/deeper").getFullPathName().toRawUTF8(), 0), 0);
    ASSERT_EQ (::chmod (folder.getChildFile ("deep").getFullPathName().toRawUTF8(), 0555), 0);

    EXPECT_TRUE (removeTestFolder (folder));
    EXPECT_FALSE (folder.exists() || folder.isSymbolicLink());

    EXPECT_EQ (outside.getChildFile ("kept.txt").loadFileAsString(), "keep me");
    EXPECT_TRUE (outside.getChildFile ("kept").isDirectory());
    EXPECT_EQ (modeOf (outside.getChildFile ("kept")), mode_t (0555));
    EXPECT_TRUE (removeTestFolder (folder)) << "nothing there is nothing left";
}
