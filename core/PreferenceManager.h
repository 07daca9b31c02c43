#pragma once

#include "core/IPreferenceManager.h"

#include <juce_data_structures/juce_data_structures.h>

namespace korv
{
// The per-user preferences file <product folder>/<productName>.settings, shared by every
// instance: it is read again before every read and before every write, so an instance sees
// (and does not overwrite) what another one wrote. It is read by our own checked reader, never
// by JUCE's, and only when it is a regular file.
class PreferenceManager : public IPreferenceManager,
                          public juce::ChangeListener
{
public:
    explicit PreferenceManager (const ProductInfo& productInfo);
    ~PreferenceManager() override;

    juce::String getPreference (juce::String key, juce::String defaultValue) override;
    double getPreference (juce::String key, double defaultValue) override;
    void setPreference (juce::String key, juce::String value) override;
    void setPreference (juce::String key, double value) override;
    void addListener (IPreferenceManagerListener* listener) override;
    void removeListener (IPreferenceManagerListener* listener) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Where the preferences live.
    juce::File getSettingsFile();

private:
    // The user settings holding what the file holds now; null when the file exists but is not a
    // properties file that passes the outside-XML checks.
    juce::PropertiesFile* reloadedSettings();
    void store (const juce::String& key, const juce::var& value);

    juce::ApplicationProperties properties;
    juce::ListenerList<IPreferenceManagerListener> listeners;

    // JUCE's settings object reads the file by itself when it is made and could block or recurse
    // on it; it is made only once the file has passed the checks. Null until then.
    juce::PropertiesFile* settings = nullptr;

    JUCE_DECLARE_NON_COPYABLE (PreferenceManager)
};
} // namespace korv
