#pragma once

#include "core/IPreferenceManager.h"
#include "core/IPresetManager.h"

#include <memory>

namespace korv
{
// Where preset files live, how one is recognised, written and read back, which one is current,
// and stepping through them. The content of a preset comes from and goes to the listeners.
class PresetManager : public IPresetManager
{
public:
    PresetManager (const ProductInfo& productInfo, IPreferenceManager& preferenceManager);
    ~PresetManager() override;

    void stepToNextPreset (StepDirection direction) override;
    void loadPreset (juce::File file) override;
    void savePreset (juce::File file) override;
    void loadDefaultPreset() override;
    void loadResetPreset() override;
    void setCurrentPresetAsDefault() override;
    juce::String getPresetPath() override;
    void setPresetPath (juce::String path) override;
    juce::String getPresetName() override;
    juce::File getRootPresetDirectory() override;
    juce::File getFactoryPresetDirectory() override;
    juce::File getUserPresetDirectory() override;
    void addListener (PresetManagerListener* listener) override;
    void removeListener (PresetManagerListener* listener) override;

    // Preset files directly inside the current preset's folder; unsorted.
    juce::Array<juce::File> getPresetsInCurrentFolder();

    // Preset files of the neighbouring sibling folder that holds presets (wrapping); unsorted.
    juce::Array<juce::File> getNextFolderItems (StepDirection direction);

    // The root element of a preset file of this product, or null.
    std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file) const;

    // Save-failure box.
    static const juce::String saveFailedTitle;
    static const juce::String saveFailedText;

private:
    juce::Array<juce::File> presetFilesIn (const juce::File& folder) const;
    void callLoad (juce::XmlElement& root);

    const ProductInfo& productInfo;
    IPreferenceManager& preferenceManager;
    juce::ListenerList<PresetManagerListener> listeners;
    // A host may restore or save state on any thread: the current preset is read and written
    // under its own lock, which is never held while anything else is called.
    juce::File current() const;
    void setCurrent (const juce::File& file);
    mutable juce::CriticalSection currentLock;
    juce::File currentPreset;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
} // namespace korv
