#include "core/PreferenceManager.h"

#include "core/OutsideText.h"
#include "core/OutsideXml.h"
#include "platform/ApplicationDataFolder.h"

#include <juce_events/juce_events.h>

#include <map>

namespace korv
{
namespace
{
juce::PropertiesFile::Options storageOptions (const ProductInfo& productInfo)
{
    juce::PropertiesFile::Options options;
    options.applicationName = productInfo.productName;
    options.filenameSuffix = ".settings";
    // An absolute folder: JUCE's own per-platform default is not where the presets live.
    options.folderName = platform::productFolder (productInfo.company, productInfo.productName)
                             .getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// JUCE's properties-file XML form: a "PROPERTIES" root with one "VALUE" child per key.
// False when the file exists but holds no such document that passes the outside-XML checks.
bool readPropertiesFile (const juce::File& file, std::map<juce::String, juce::String>& values)
{
    // A link to nowhere is no file yet either: JUCE's save replaces the link.
    if (! file.exists())
        return true;

    const auto root = parseOutsideXmlFile (file);

    if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
        return false;

    for (auto* entry : root->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = entry->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        auto* child = entry->getFirstChildElement();
        const auto value = child != nullptr
                               ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                               : entry->getStringAttribute ("val");

        // JUCE's save parses every value as XML again, with no bounds: one that would reach its
        // parser must pass the same checks.
        const auto first = value[0];
        const bool neverParsed = ! value.containsChar ('<') || (first > ' ' && first < 0x7f && first != '<');

        if (! neverParsed && parseOutsideXml (value) == nullptr)
            return false;

        values[name] = value;
    }

    return true;
}
} // namespace

PreferenceManager::PreferenceManager (const ProductInfo& productInfo)
{
    properties.setStorageParameters (storageOptions (productInfo));
    reloadedSettings();
}

PreferenceManager::~PreferenceManager()
{
    // JUCE's broadcasters are changed only under the message manager's lock, and the destructor
    // may run on the host's thread.
    const juce::MessageManagerLock lock;

    if (settings != nullptr)
        settings->removeChangeListener (this);

    properties.saveIfNeeded();
    properties.closeFiles();
}

juce::File PreferenceManager::getSettingsFile()
{
    return properties.getStorageParameters().getDefaultFile();
}

juce::PropertiesFile* PreferenceManager::reloadedSettings()
{
    std::map<juce::String, juce::String> values;

    if (! readPropertiesFile (getSettingsFile(), values))
        return nullptr;

    if (settings == nullptr)
    {
        // Made while holding the lock: registering a listener changes a broadcaster.
        const juce::MessageManagerLock lock;
        settings = properties.getUserSettings();

        if (settings == nullptr)
            return nullptr;

        settings->addChangeListener (this);
    }

    // What the disk holds replaces what was held, without a change message: nothing changed
    // through this manager. Added as a map: one by one, each key would be looked for in a list.
    const juce::ScopedLock sl (settings->getLock());
    auto& held = settings->getAllProperties();
    held.clear();
    held.addMap (values);
    return settings;
}

juce::String PreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    if (auto* current = reloadedSettings())
        return current->getValue (key, defaultValue);

    return defaultValue;
}

double PreferenceManager::getPreference (juce::String key, double defaultValue)
{
    // Text that is no finite number ("junk", "", "0,5", "nan") gives the default, not JUCE's 0.
    if (auto* current = reloadedSettings())
        if (current->containsKey (key))
            return parseFiniteNumber (current->getValue (key)).value_or (defaultValue);

    return defaultValue;
}

void PreferenceManager::store (const juce::String& key, const juce::var& value)
{
    // Text that is not storable (a path under a folder whose name is no UTF-8) would make the
    // whole file unreadable, every other preference with it: such a value is not written.
    if (! isStorableText (key) || ! isStorableText (value.toString()))
        return;

    // Read the file first: a write must neither put back values another instance has since
    // replaced nor overwrite a file that is not a properties file.
    auto* current = reloadedSettings();

    if (current == nullptr)
        return;

    current->setValue (key, value);
    current->saveIfNeeded();
}

void PreferenceManager::setPreference (juce::String key, juce::String value)
{
    store (key, juce::var (value));
}

void PreferenceManager::setPreference (juce::String key, double value)
{
    store (key, juce::var (value));
}

void PreferenceManager::addListener (IPreferenceManagerListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void PreferenceManager::removeListener (IPreferenceManagerListener* listener)
{
    listeners.remove (listener);
}

void PreferenceManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
    listeners.call ([] (IPreferenceManagerListener& l) { l.preferenceChanged(); });
}
} // namespace korv
