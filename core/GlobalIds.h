#pragma once

#include <juce_core/juce_core.h>

#include <array>

// Texts shared by the core, the preset manager, the settings store and the editor.
// Each exists once in the process and never changes.
extern const juce::String kParameterTreeId;
extern const juce::String kPresetLocation;
extern const juce::String kParameter_GlobalBypass;
extern const juce::String kParameter_GlobalMix;
extern const juce::String kParameter_GlobalMixLock;
extern const juce::String kParameter_GlobalInputFader;
extern const juce::String kParameter_GlobalOutputVolume;
extern const juce::String kParameter_GlobalUISize;
extern const juce::String kParameter_GlobalAB;

namespace korv
{
extern const juce::String kDefaultPresetPreference;

// GUI scales in percent of the designed editor size; choice index i of "GlobalUISize" is entry i.
inline constexpr std::array<int, 4> vossel_EditorSizes { 80, 100, 125, 150 };

// "80%", "100%", "125%", "150%".
juce::StringArray vossel_EditorSizeNames();
} // namespace korv
