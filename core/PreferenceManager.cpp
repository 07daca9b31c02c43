#include "core/PreferenceManager.h"

#include "platform/ApplicationDataFolder.h"

#include <juce_events/juce_events.h>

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
} // namespace

PreferenceManager::PreferenceManager (const ProductInfo& productInfo)
{
    properties.setStorageParameters (storageOptions (productInfo));

    const juce::MessageManagerLock lock;

    if (auto* settings = properties.getUserSettings())
        settings->addChangeListener (this);
}

PreferenceManager::~PreferenceManager()
{
    if (auto* settings = properties.getUserSettings())
        settings->removeChangeListener (this);

    properties.saveIfNeeded();
    properties.closeFiles();
}

juce::File PreferenceManager::getSettingsFile()
{
    auto* settings = properties.getUserSettings();
    return settings != nullptr ? settings->getFile() : juce::File();
}

juce::PropertiesFile* PreferenceManager::reloadedSettings()
{
    auto* settings = properties.getUserSettings();

    if (settings == nullptr)
        return nullptr;

    {
        // JUCE's reload only adds what it finds; drop what was held so the disk alone counts.
        // Cleared without a change message: nothing changed through this manager.
        const juce::ScopedLock sl (settings->getLock());
        settings->getAllProperties().clear();
    }

    settings->reload();
    return settings->isValidFile() ? settings : nullptr;
}

juce::String PreferenceManager::getPreference (juce::String key, juce::String defaultValue)
{
    if (auto* settings = reloadedSettings())
        return settings->getValue (key, defaultValue);

    return defaultValue;
}

double PreferenceManager::getPreference (juce::String key, double defaultValue)
{
    if (auto* settings = reloadedSettings())
        return settings->getDoubleValue (key, defaultValue);

    return defaultValue;
}

void PreferenceManager::store (const juce::String& key, const juce::var& value)
{
    // Read the file first: a write must neither put back values another instance has since
    // replaced nor overwrite a file that is not a properties file.
    auto* settings = reloadedSettings();

    if (settings == nullptr)
        return;

    settings->setValue (key, value);
    settings->saveIfNeeded();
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
