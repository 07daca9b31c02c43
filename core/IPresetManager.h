/*
 * Abstract interface of the preset manager: stepping, loading, saving, default and reset presets,
 * and the preset directories.
 */
#pragma once

#include "core/CoreInterfaces.h"

namespace korv
{
// Selects the direction for stepToNextPreset; next is 0 and previous is 1.
enum StepDirection : int
{
    next = 0,
    previous = 1
};

// As a juce::ChangeBroadcaster it can also notify juce::ChangeListener objects, besides its own
// PresetManagerListener list.
class IPresetManager : public juce::ChangeBroadcaster
{
public:
    ~IPresetManager() override = default;

    virtual void stepToNextPreset (StepDirection direction) = 0;
    virtual void loadPreset (juce::File file) = 0;
    virtual void savePreset (juce::File file) = 0;
    virtual void loadDefaultPreset() = 0;
    virtual void loadResetPreset() = 0;
    virtual void setCurrentPresetAsDefault() = 0;
    virtual juce::String getPresetPath() = 0;
    virtual void setPresetPath (juce::String path) = 0;
    virtual juce::String getPresetName() = 0;
    virtual juce::File getRootPresetDirectory() = 0;
    virtual juce::File getFactoryPresetDirectory() = 0;
    virtual juce::File getUserPresetDirectory() = 0;
    virtual void addListener (PresetManagerListener* listener) = 0;
    virtual void removeListener (PresetManagerListener* listener) = 0;
};
} // namespace korv
