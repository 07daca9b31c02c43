/*
 * Defines the identifier texts declared in GlobalIds.h and builds the editor-size labels.
 */
#include "core/GlobalIds.h"

const juce::String kParameterTreeId ("Parameters");
const juce::String kPresetLocation ("PresetLocation");
const juce::String kParameter_GlobalBypass ("GlobalBypass");
const juce::String kParameter_GlobalMix ("GlobalMix");
const juce::String kParameter_GlobalMixLock ("GlobalMixLock");
// The text is "InputGain", not the constant's name, so anything keyed by this constant uses
// "InputGain".
const juce::String kParameter_GlobalInputFader ("InputGain");
const juce::String kParameter_GlobalOutputVolume ("GlobalOutputVolume");
const juce::String kParameter_GlobalUISize ("GlobalUISize");
const juce::String kParameter_GlobalAB ("GlobalAB");

namespace korv
{
const juce::String kDefaultPresetPreference ("DefaultPreset");

// Labels follow the array's order, so label i matches size i.
juce::StringArray vossel_EditorSizeNames()
{
    juce::StringArray names;

    for (auto size : vossel_EditorSizes)
        names.add (juce::String (size) + "%");

    return names;
}
} // namespace korv
