#pragma once

#include "core/IPreferenceManager.h"

#include <juce_data_structures/juce_data_structures.h>

namespace korv
{
// The per-user preferences file <product folder>/<productName>.settings, shared by every
// instance: it is read again before every read and before every write, so an instance sees
// (and does not overwrite) what another one wrote.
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
    // The settings as they are on disk now; null when the file exists but cannot be parsed.
    juce::PropertiesFile* reloadedSettings();
    void store (const juce::String& key, const juce::var& value);

    juce::ApplicationProperties properties;
    juce::ListenerList<IPreferenceManagerListener> listeners;

    JUCE_DECLARE_NON_COPYABLE (PreferenceManager)
};
} // namespace korv
