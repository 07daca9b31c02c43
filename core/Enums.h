#pragma once

#include <juce_core/juce_core.h>

// The maker-wide data folder and the small process-wide settings store.
class Enums
{
public:
    // The maker folder, or its child of that name, created when missing (an empty name creates nothing).
    static juce::File getKorvaneFolder (juce::String subfolder);

    // The three entry texts in index order, read from disk on the first call of the process.
    static juce::StringArray getSettings();

    // Sets one entry (0, 1 or 2) and rewrites the settings file.
    static void setSetting (int index, juce::String value);

    // The in-memory copy of the settings file; empty until the first read.
    static juce::StringArray _settings;
};
