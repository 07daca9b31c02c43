#include "core/Enums.h"
#include "core/GlobalIds.h"

#include <gtest/gtest.h>

TEST (GlobalIds, EditorSizeNamesAreFreshArraysOfPercentTexts)
{
    EXPECT_EQ (korv::vossel_EditorSizes, (std::array<int, 4> { 80, 100, 125, 150 }));

    auto first = korv::vossel_EditorSizeNames();
    const auto second = korv::vossel_EditorSizeNames();
    EXPECT_EQ (first, juce::StringArray ({ "80%", "100%", "125%", "150%" }));
    EXPECT_EQ (first, second);

    // Each call builds its own array: a caller changing its copy touches no one else's.
    first.set (0, "changed");
    EXPECT_EQ (second[0], "80%");
    EXPECT_EQ (korv::vossel_EditorSizeNames()[0], "80%");
}

TEST (GlobalIds, TextsOfTheSharedIdentifiers)
{
    struct Case { const juce::String& id; const char* text; };
    const Case cases[] = {
        { kParameterTreeId, "Parameters" },
        { kPresetLocation, "PresetLocation" },
        { kParameter_GlobalBypass, "GlobalBypass" },
        { kParameter_GlobalMix, "GlobalMix" },
        { kParameter_GlobalMixLock, "GlobalMixLock" },
        { kParameter_GlobalInputFader, "InputGain" },
        { kParameter_GlobalOutputVolume, "GlobalOutputVolume" },
        { kParameter_GlobalAB, "GlobalAB" },
        { korv::kDefaultPresetPreference, "DefaultPreset" },
        // One text serves as the GUI-size parameter ID and as its preference key.
        { kParameter_GlobalUISize, "GlobalUISize" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.id, juce::String (c.text));

    // The input gain's ID is not the identifier's own name.
    EXPECT_NE (kParameter_GlobalInputFader, "GlobalInputFader");
}

TEST (GlobalIds, SettingsCacheIsEmptyWhenTheCodeIsLoaded)
{
    EXPECT_TRUE (Enums::_settings.isEmpty());
}
