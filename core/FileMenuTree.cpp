/*
 * Builds nested popup menus from a folder tree: findFiles starts with an empty ancestor set, and
 * walk recurses depth-first through each folder's sorted children. Every item takes its id from
 * the one nextId counter shared by all levels and records its full path in idToPath. A subfolder
 * becomes a submenu only when something was added beneath it.
 */
#include "core/FileMenuTree.h"

#include "core/PathOrder.h"

#include <algorithm>
#include <filesystem>

namespace korv
{
namespace
{
// The folder's real location with every link resolved; its own path when that fails.
std::string canonicalPath (const juce::File& folder)
{
    // When canonical fails, for example on a broken link, the unresolved path is used, so the
    // cycle check still has a key.
    std::error_code error;
    const auto resolved = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
    return error ? folder.getFullPathName().toStdString() : resolved.string();
}
} // namespace

int FileMenuTree::findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextId, bool isRoot)
{
    std::set<std::string> ancestors;
    return walk (folder, menu, nextId, isRoot, ancestors);
}

int FileMenuTree::walk (const juce::File& folder, juce::PopupMenu& menu, int& nextId, bool isRoot,
                        std::set<std::string>& ancestors)
{
    const auto startId = nextId;

    // A link back to a folder already being walked would recurse without end.
    const auto here = canonicalPath (folder);

    // Insert fails only when this folder is already on the current chain; returning 0 makes the
    // caller drop the submenu.
    if (! ancestors.insert (here).second)
        return 0;

    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");

    // Sorting fixes both the menu order and the ids each file receives.
    sortByPathIgnoringCase (children);

    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            juce::PopupMenu subMenu;

            // Only the top call can see isRoot true, so files are skipped at the top level alone.
            if (walk (child, subMenu, nextId, false, ancestors) > 0)
                menu.addSubMenu (child.getFileName(), subMenu, true);
        }
        else if (! isRoot && child.hasFileExtension (extension))
        {
            menu.addItem (nextId, child.getFileNameWithoutExtension(), true, false);
            idToPath.emplace (nextId, child.getFullPathName());
            ++nextId;
        }
    }

    // Removing the folder on the way out cuts only cycles: the same folder reached from two
    // sibling branches is listed in both.
    ancestors.erase (here);
    // Example: entered with nextId 10, three files added anywhere below leave nextId at 13 and
    // return 3.
    return nextId - startId;
}
} // namespace korv
