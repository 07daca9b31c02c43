/*
 * Finds preset files under the product folder, reads and writes them, keeps which one is current
 * and steps through them. Loading reads a file through readPreset, hands its root to every
 * listener, and only then makes the file current and broadcasts a change. Saving builds the root
 * element, lets each listener fill it and writes it out. The current file is the one piece of
 * shared state, read and written through current() and setCurrent() under currentLock. Stepping
 * moves through the sorted current folder and crosses into the neighbouring sibling folder at
 * either end.
 */
#include "core/PresetManager.h"

#include "core/PathOrder.h"

#include "core/GlobalIds.h"
#include "core/OutsideXml.h"
#include "platform/ApplicationDataFolder.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace korv
{
const juce::String PresetManager::saveFailedTitle ("PluginCore");
const juce::String PresetManager::saveFailedText (
    "Unable to save preset to the chosen location. This may be a permissions problem. "
    "Please check permissions on the chosen location.");

namespace
{
// Paths come from host state and the preferences file: anything not absolute names no file.
juce::File fileFromPath (const juce::String& path)
{
    // Longer than any path the system opens; JUCE's clean-up of "/./" and "/../" parts takes time
    // that grows with the square of their number.
    constexpr size_t maxPathBytes = 4096;

    // An empty, over-long or relative path gives juce::File(), whose full path is empty; passed on
    // through setPresetPath it leaves no current preset, so folder listing and stepping then
    // return nothing.
    if (path.isEmpty() || path.getNumBytesAsUTF8() > maxPathBytes || ! juce::File::isAbsolutePath (path))
        return {};

    return juce::File (path);
}

int indexIgnoringCase (const juce::Array<juce::File>& files, const juce::File& file)
{
    // Whole paths are matched ignoring case, the same way sortByPathIgnoringCase orders them;
    // where two entries differ only in case, the first one is returned, and -1 means no match.
    const auto path = file.getFullPathName();

    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFullPathName().equalsIgnoreCase (path))
            return i;

    return -1;
}
} // namespace

// Both are kept as references, so the product info and the preference manager must outlive this
// object.
PresetManager::PresetManager (const ProductInfo& info, IPreferenceManager& preferences)
    : productInfo (info), preferenceManager (preferences)
{
}

PresetManager::~PresetManager() = default;

juce::Array<juce::File> PresetManager::presetFilesIn (const juce::File& folder) const
{
    // Listed with "*" and filtered here: a wildcard would compare the extension's case on Linux.
    juce::Array<juce::File> presets;

    // A missing path or one that is not a folder gives an empty list before anything is listed;
    // only direct children are looked at, and only files.
    if (! folder.isDirectory())
        return presets;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.hasFileExtension (productInfo.presetExtension))
            presets.add (file);

    return presets;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPreset (const juce::File& file) const
{
    // Paths come from the preferences and from host state: a device, a FIFO, a folder or a file
    // past the size cap counts as no preset, without being read or waited on.
    auto root = parseOutsideXmlFile (file);

    // A file counts as a preset of this product only when its root tag is the company name and its
    // product attribute is the product name. The version attribute that savePreset writes is not
    // compared, so presets of any version load.
    if (root == nullptr
        || root->getTagName() != productInfo.company
        || root->getStringAttribute ("product") != productInfo.productName)
        return {};

    return root;
}

void PresetManager::callLoad (juce::XmlElement& root)
{
    // Every listener gets the same element, so a change one listener makes to it is seen by the
    // listeners called after it.
    listeners.call ([&root] (PresetManagerListener& l) { l.handlePresetLoad (&root, false); });
}

void PresetManager::loadPreset (juce::File file)
{
    auto root = readPreset (file);

    // An unreadable file changes nothing: no listener is called and the current preset stays as it
    // was.
    if (root == nullptr)
        return;

    callLoad (*root);
    // The file becomes current only after the listeners have loaded it, so during the load
    // current() still names the previous preset.
    setPresetPath (file.getFullPathName());
}

void PresetManager::savePreset (juce::File file)
{
    // The root carries what readPreset checks, the tag and the product, plus the version; the
    // listeners add the content as children.
    juce::XmlElement root (productInfo.company);
    root.setAttribute ("product", productInfo.productName);
    root.setAttribute ("version", productInfo.version);

    listeners.call ([&root] (PresetManagerListener& l) { l.handlePresetSave (&root, false); });

    // On any failure the current preset stays unchanged and the warning is shown without waiting
    // for it.
    if (file.getFullPathName().isNotEmpty() && ! file.isDirectory() && root.writeTo (file))
        setPresetPath (file.getFullPathName());
    else
        platform::showWarningAsync (saveFailedTitle, saveFailedText);
}

void PresetManager::loadDefaultPreset()
{
    const auto factoryDefault = getFactoryPresetDirectory().getChildFile (
        productInfo.defaultPresetPath + "." + productInfo.presetExtension);

    // Set first, with no change message and no listener call, so that when the preferred file does
    // not read as a preset, the factory default is still the current one.
    setCurrent (factoryDefault);

    const auto preferred = preferenceManager.getPreference (kDefaultPresetPreference,
                                                            factoryDefault.getFullPathName());
    loadPreset (fileFromPath (preferred));
}

void PresetManager::loadResetPreset()
{
    // A fixed file name in the factory folder; when that file does not read as a preset, nothing
    // changes.
    loadPreset (getFactoryPresetDirectory().getChildFile ("Factory Reset." + productInfo.presetExtension));
}

void PresetManager::setCurrentPresetAsDefault()
{
    // Stores the full path of whatever is current, or an empty string when nothing is;
    // loadDefaultPreset reads it back through fileFromPath, which turns the empty string into no
    // file.
    preferenceManager.setPreference (kDefaultPresetPreference, getPresetPath());
}

juce::File PresetManager::current() const
{
    const juce::ScopedLock lock (currentLock);
    return currentPreset;
}

void PresetManager::setCurrent (const juce::File& file)
{
    const juce::ScopedLock lock (currentLock);
    currentPreset = file;
}

juce::String PresetManager::getPresetPath()
{
    return current().getFullPathName();
}

void PresetManager::setPresetPath (juce::String path)
{
    // A path that fileFromPath refuses clears the current preset. The change message goes out in
    // that case too, and only after the lock is released.
    setCurrent (fileFromPath (path));
    sendChangeMessage();
}

juce::String PresetManager::getPresetName()
{
    return current().getFileNameWithoutExtension();
}

juce::File PresetManager::getRootPresetDirectory()
{
    // This is the same product folder the preferences file is stored in.
    return platform::productFolder (productInfo.company, productInfo.productName);
}

juce::File PresetManager::getFactoryPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("Presets");
}

juce::File PresetManager::getUserPresetDirectory()
{
    return getRootPresetDirectory().getChildFile ("User");
}

void PresetManager::addListener (PresetManagerListener* listener)
{
    if (listener == nullptr)
        return;

    listeners.add (listener);

    // A listener added late is brought up to date at once. callLoad calls every registered
    // listener, so the listeners already present receive the current preset again.
    if (auto root = readPreset (current()))
        callLoad (*root);
}

void PresetManager::removeListener (PresetManagerListener* listener)
{
    listeners.remove (listener);
}

juce::Array<juce::File> PresetManager::getPresetsInCurrentFolder()
{
    if (current() == juce::File())
        return {};

    return presetFilesIn (current().getParentDirectory());
}

juce::Array<juce::File> PresetManager::getNextFolderItems (StepDirection direction)
{
    if (current() == juce::File())
        return {};

    const auto currentFolder = current().getParentDirectory();
    const auto parentFolder = currentFolder.getParentDirectory();

    juce::Array<juce::File> folders;

    for (const auto& child : parentFolder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (child.isDirectory() && ! presetFilesIn (child).isEmpty())
            folders.add (child);

    // Sorted, so next and previous follow path order ignoring case, whatever order the listing
    // gave.
    sortByPathIgnoringCase (folders);

    const auto index = indexIgnoringCase (folders, currentFolder);

    // When the current folder is not among the folders holding presets, or is the only one, its
    // own presets come back, which lets stepping wrap inside it.
    if (index < 0 || folders.size() == 1)
        return getPresetsInCurrentFolder();

    const auto count = folders.size();
    // Wraps at both ends, and count is added before subtracting so the index stays non-negative.
    // With folders A, B, C: from B, next gives (1+1)%3 = 2, which is C; from A, previous gives
    // (0+3-1)%3 = 2, also C.
    const auto chosen = folders[direction == StepDirection::next ? (index + 1) % count
                                                                 : (index + count - 1) % count];

    // Gone since the listing: a list naming it, which loading then refuses.
    if (! chosen.isDirectory())
        return { chosen };

    return presetFilesIn (chosen);
}

void PresetManager::stepToNextPreset (StepDirection direction)
{
    auto presets = getPresetsInCurrentFolder();
    sortByPathIgnoringCase (presets);

    // A current preset that is missing from its folder's listing stops stepping here: it may have
    // been removed or renamed, or none is set.
    const auto index = indexIgnoringCase (presets, current());

    if (index < 0)
        return;

    juce::File chosen;

    if (direction == StepDirection::next)
    {
        if (index + 1 < presets.size())
        {
            chosen = presets[index + 1];
        }
        else
        {
            auto following = getNextFolderItems (StepDirection::next);
            // getNextFolderItems returns its list unsorted, so it is sorted to find the first file
            // in path order. With a single folder holding a, b, c and c current, following is a,
            // b, c again, so stepping wraps to a.
            sortByPathIgnoringCase (following);
            chosen = following.isEmpty() ? juce::File() : following.getFirst();
        }
    }
    else
    {
        if (index > 0)
        {
            chosen = presets[index - 1];
        }
        else
        {
            auto preceding = getNextFolderItems (StepDirection::previous);
            sortByPathIgnoringCase (preceding);
            chosen = preceding.isEmpty() ? juce::File() : preceding.getLast();
        }
    }

    // An empty list leaves chosen as juce::File(), which loadPreset passes to readPreset like any
    // other file.
    loadPreset (chosen);
}
} // namespace korv
