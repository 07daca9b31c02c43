#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <set>
#include <string>

namespace korv
{
// Turns a folder tree of preset files into nested popup submenus and records which item id
// stands for which file.
class FileMenuTree
{
public:
    // Adds the submenus and items for the contents of folder, ids taken from nextId onwards;
    // returns the number of items added (including nested calls). Files directly in a root
    // folder are not listed. A folder reached again through a link to one of its ancestors
    // is skipped, so the walk always ends.
    int findFiles (juce::File& folder, juce::PopupMenu& menu, int& nextId, bool isRoot);

    juce::String extension;
    std::map<int, juce::String> idToPath;

private:
    int walk (const juce::File& folder, juce::PopupMenu& menu, int& nextId, bool isRoot,
              std::set<std::string>& ancestors);
};
} // namespace korv
