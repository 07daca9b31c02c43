/*
 * Tests how FileMenuTree turns a folder of preset files into a nested popup menu whose item ids
 * map back to file paths. describe flattens a menu into one string, so a whole layout compares in
 * a single check. The fixture holds the root folder, a tree that matches the "kv" extension, the
 * menu, and the next id, which starts at 10000 and is passed on by reference. It also records the
 * links it makes and removes them in TearDown.
 */
#include "core/FileMenuTree.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace dravik::test;

namespace
{
// The menu as text, one line per entry: "name{...}" for a submenu, "name=id" for an item.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    // The iterator is told not to descend by itself: describe recurses into each submenu so it can
    // wrap it in braces.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            parts.add (item.text + "{" + describe (*item.subMenu) + "}");
        else
            parts.add (item.text + "=" + juce::String (item.itemID) + (item.isEnabled ? "" : "(disabled)"));
    }

    return parts.joinIntoString (" ");
}

class MenuTree : public ::testing::Test
{
protected:
    MenuTree() { tree.extension = "kv"; }

    // The harness's clean-up walks the test folder following links: remove ours first.
    void TearDown() override
    {
        for (const auto& link : links)
            link.deleteFile();
    }

    void link (const juce::File& target, const juce::String& relativePath)
    {
        const auto place = root.getChildFile (relativePath);
        links.add (place);
        // symlink returns 0 on success. The link is recorded before the call, so TearDown removes
        // it even if creation fails.
        ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), place.getFullPathName().toRawUTF8()), 0);
    }

    juce::File file (const juce::String& relativePath)
    {
        return writeFile (root.getChildFile (relativePath), "x");
    }

    // Returns how many file items were added, and advances nextId past the last id handed out.
    int build (bool isRoot = true)
    {
        return tree.findFiles (root, menu, nextId, isRoot);
    }

    juce::File root = testConfigHome().getChildFile ("Korvane/Dravik");
    korv::FileMenuTree tree;
    juce::PopupMenu menu;
    int nextId = 10000;
    juce::Array<juce::File> links;
};
} // namespace

TEST_F (MenuTree, DefaultLayoutGivesOneNestedItemFrom10000)
{
    const auto preset = file ("Presets/Default/Default Preset.kv");
    root.getChildFile ("User").createDirectory();

    // The empty User folder adds nothing, so one preset gives one item, and the next free id
    // becomes 10001.
    EXPECT_EQ (build(), 1);
    EXPECT_EQ (nextId, 10001);
    EXPECT_EQ (describe (menu), "Presets{Default{Default Preset=10000}}");
    EXPECT_EQ (tree.idToPath, (std::map<int, juce::String> { { 10000, preset.getFullPathName() } }));
}

TEST_F (MenuTree, OrdersFoldersAndFilesTogetherIgnoringCaseAndNumbersDepthFirst)
{
    file ("Loose.kv");                 // directly in the root: never listed
    file ("Bank/b.kv");
    file ("Bank/C.kv");
    file ("Bank/x.KV");
    file ("Bank/x.txt");
    file ("Bank/A/z.kv");
    file ("Bank/A/y.kv");
    file ("Bank/a2/Only/deep.kv");     // a folder holding only a subfolder with presets
    file ("Bank/Empty/readme.txt");    // no presets: no submenu and no id
    file ("Bank/.hidden.kv");

    // Seven files match. Loose.kv is in the root, which isRoot skips. x.txt and readme.txt lack
    // the extension, while x.KV matches despite its case. Ids go depth first, so A's y and z take
    // 10001 and 10002 before b gets 10004.
    EXPECT_EQ (build(), 7);
    EXPECT_EQ (describe (menu),
               "Bank{.hidden=10000 A{y=10001 z=10002} a2{Only{deep=10003}} b=10004 C=10005 x=10006}");
    EXPECT_EQ (tree.idToPath.size(), 7u);
}

TEST_F (MenuTree, NotRootListsFilesDirectlyInTheFolder)
{
    file ("One.kv");
    file ("two.KV");
    file ("three.txt");

    // With isRoot false, files directly in the given folder are listed, and "two.KV" keeps its
    // real path in idToPath.
    EXPECT_EQ (build (false), 2);
    EXPECT_EQ (describe (menu), "One=10000 two=10001");
    EXPECT_EQ (tree.idToPath.at (10001), root.getChildFile ("two.KV").getFullPathName());
}

TEST_F (MenuTree, MissingFolderAddsNothing)
{
    // A missing root hands out no id, so nextId stays at 10000.
    EXPECT_EQ (build(), 0);
    EXPECT_EQ (nextId, 10000);
    EXPECT_EQ (menu.getNumItems(), 0);
    EXPECT_TRUE (tree.idToPath.empty());
}

TEST_F (MenuTree, LinkToAnAncestorEndsTheWalk)
{
    const auto preset = file ("Presets/Bank/p.kv");
    file ("Presets/q.kv");

    // Bank/Loop leads back to the root, Bank/Self to Bank itself.
    link (root, "Presets/Bank/Loop");
    link (root.getChildFile ("Presets/Bank"), "Presets/Bank/Self");

    // Loop and Self both point at a folder already on the current path, so neither adds a submenu,
    // and only p and q get ids.
    EXPECT_EQ (build(), 2);
    EXPECT_EQ (describe (menu), "Presets{Bank{p=10000} q=10001}");
    EXPECT_EQ (tree.idToPath.at (10000), preset.getFullPathName());
}

TEST_F (MenuTree, LinkToAFolderOutsideTheWalkIsFollowed)
{
    const auto elsewhere = testHome().getChildFile ("shared presets");
    writeFile (elsewhere.getChildFile ("s.kv"), "x");
    root.getChildFile ("Presets").createDirectory();
    link (elsewhere, "Presets/Shared");

    // Listed twice through two links: only ancestors are cut, not repeats.
    link (elsewhere, "Presets/Shared too");

    // Each link is walked on its own and gets its own id, 10000 and then 10001.
    EXPECT_EQ (build(), 2);
    EXPECT_EQ (describe (menu), "Presets{Shared{s=10000} Shared too{s=10001}}");
}
