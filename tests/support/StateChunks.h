#pragma once

#include "support/TestEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace dravik::test
{
// A state as JUCE's envelope holds it: "VC2!", the stored length of the text, the text.
inline std::vector<char> stateChunk (const std::string& text, juce::uint32 storedLength)
{
    std::vector<char> bytes { 'V', 'C', '2', '!' };
    for (int i = 0; i < 4; ++i)
        bytes.push_back ((char) ((storedLength >> (8 * i)) & 0xff));
    bytes.insert (bytes.end(), text.begin(), text.end());
    return bytes;
}

inline std::vector<char> stateChunk (const std::string& text) { return stateChunk (text, (juce::uint32) text.size()); }

// The same with the zero byte that ends the text of a state the plug-in saves.
inline std::vector<char> savedStateChunk (const std::string& text, juce::uint32 storedLength)
{
    auto bytes = stateChunk (text, storedLength);
    bytes.push_back (0);
    return bytes;
}

// Points HOME and XDG_CONFIG_HOME for the rest of the running test (and the programs it starts)
// into a home folder whose name is an encoded surrogate (ED A0 80): bytes that are a file name but
// no text.
inline void useHomeThatIsNoText()
{
    const auto home = testHome().getFullPathName().toStdString() + "/\xed\xa0\x80";
    const auto config = home + "/.config";
    ::mkdir (home.c_str(), 0700);
    ::mkdir (config.c_str(), 0700);
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
}

// States that set DravRozaz to 0.9, damaged in their root's preset location alone (`loads`: the
// values are taken, the location is not) or elsewhere too (refused whole, as any damage is).
struct DamagedState
{
    std::string name;
    std::string text;
    bool loads;
};

inline std::vector<DamagedState> damagedStates()
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const auto state = [&] (const std::string& rootAttributes, const std::string& value = "0.9",
                            const std::string& parametersAttributes = {})
    {
        return declaration + "<Dravik" + rootAttributes + "><Parameters" + parametersAttributes
               + "><PARAM id=\"DravRozaz\" value=\"" + value + "\"/></Parameters></Dravik>";
    };
    const auto location = [] (const std::string& value) { return " PresetLocation=\"/home/" + value + "/x.kv\""; };
    const auto zeroByte = std::string (1, '\0');

    return {
        { "a surrogate reference", state (location ("&#55296;")), true },
        { "a hexadecimal surrogate reference", state (location ("&#xDFFF;")), true },
        { "a reference to zero", state (location ("&#0;")), true },
        { "a reference past U+10FFFF", state (location ("&#x110000;")), true },
        { "an encoded surrogate", state (location ("\xed\xa0\x80")), true },
        { "a byte that is no UTF-8", state (location ("\xff")), true },
        { "a zero byte", state (location ("a" + zeroByte + "b")), true },
        { "a sequence cut short", state (" PresetLocation=\"/home/\xc3\""), true },
        { "after another attribute", state (" version=\"2\"" + location ("&#0;")), true },
        { "a surrogate reference in a value", state (location ("ok"), "0.9&#55296;"), false },
        { "a reference to zero in another attribute", state (" other=\"&#0;\"" + location ("ok")), false },
        { "damage in the location and in a value", state (location ("&#0;"), "0.9\xff"), false },
        { "a damaged location on a child element", state ({}, "0.9", location ("&#0;")), false },
        { "a damaged attribute of another name", state (" presetLocation=\"&#0;\""), false },
    };
}
} // namespace dravik::test
