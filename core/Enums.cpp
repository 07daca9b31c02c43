#include "core/Enums.h"

#include "core/OutsideText.h"
#include "platform/ApplicationDataFolder.h"
#include "platform/RegularFile.h"

juce::StringArray Enums::_settings;

namespace
{
constexpr int numEntries = 3;

// Index order is the file's line order.
const char* const keys[numEntries] { "uiscale", "checkforupdates", "" };

juce::StringArray defaultEntries()
{
    return { juce::String (0.65f, 2), "1", "0" };
}

// One file for reading and writing, so a value written survives a restart.
juce::File settingsFile()
{
    return Enums::getKorvaneFolder (JucePlugin_Name).getChildFile (".settings");
}
} // namespace

juce::File Enums::getKorvaneFolder (juce::String subfolder)
{
    auto folder = korv::platform::makerFolder (JucePlugin_Manufacturer);

    if (subfolder.isEmpty())
        return folder;

    auto child = folder.getChildFile (subfolder);

    if (! child.isDirectory())
        child.createDirectory();

    return child;
}

juce::StringArray Enums::getSettings()
{
    if (_settings.size() == numEntries)
        return _settings;

    _settings = defaultEntries();

    // Read only as a regular file of a sensible size: a FIFO or a device in its place would make
    // the reading wait or run without end. A link to a regular file is read as that file.
    // Reading creates nothing: a missing file gives the defaults, and so does one that is not
    // UTF-8 text (a partial write, a disk error), which the tokeniser would read past its end.
    constexpr size_t maxSettingsBytes = 64 * 1024;
    juce::StringArray lines;

    if (const auto text = korv::readOutsideTextFile (settingsFile(), maxSettingsBytes))
        lines = juce::StringArray::fromLines (*text);

    for (const auto& line : lines)
    {
        if (line.length() < 2)
            continue;

        juce::StringArray parts;
        parts.addTokens (line, ":", "");

        // A value can never hold ":"; anything else is not one of our lines.
        if (parts.size() != 2)
            continue;

        for (int i = 0; i < numEntries; ++i)
        {
            if (parts[0] == keys[i])
            {
                _settings.set (i, parts[1]);
                break;
            }
        }
    }

    return _settings;
}

void Enums::setSetting (int index, juce::String value)
{
    getSettings();

    if (index < 0 || index >= numEntries)
        return;

    _settings.set (index, value);

    juce::StringArray lines;

    for (int i = 0; i < numEntries; ++i)
        lines.add (juce::String (keys[i]) + ":" + _settings[i]);

    // Failures stay silent: the value still holds for the rest of the process. Anything but a
    // regular file itself there (a link above all, even one to a regular file) is left alone,
    // never written through.
    const auto file = settingsFile();

    if (korv::platform::ensureRegularFile (file))
        file.replaceWithText (lines.joinIntoString ("\n"), false, false, "\r\n");
}
