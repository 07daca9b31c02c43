#pragma once

#include <juce_core/juce_core.h>

namespace korv::platform
{
// The per-user folder that holds the maker's data: presets, preferences, the settings store.
// Linux: $XDG_CONFIG_HOME when it is set to an absolute path, else ~/.config.
// macOS: "Application Support" in the user's library folder.
juce::File userApplicationDataFolder();

// <application data>/<company>. Nothing is created.
juce::File makerFolder (const juce::String& company);

// <application data>/<company>/<product>. Nothing is created.
juce::File productFolder (const juce::String& company, const juce::String& productName);
} // namespace korv::platform
