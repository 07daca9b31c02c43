#include "platform/ApplicationDataFolder.h"

#include <cstdlib>

namespace korv::platform
{
juce::File userApplicationDataFolder()
{
   #if JUCE_MAC || JUCE_IOS
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // JUCE gives the library folder; the data belongs in its "Application Support".
    if (folder.getFileNameWithoutExtension() != "Application Support")
        folder = folder.getChildFile ("Application Support");

    return folder;
   #elif JUCE_LINUX || JUCE_BSD
    // JUCE does not look at the environment variable, only at its own default.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
    {
        const auto path = juce::String::fromUTF8 (configHome);

        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            return juce::File (path);
    }

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #endif
}

juce::File makerFolder (const juce::String& company)
{
    return userApplicationDataFolder().getChildFile (company);
}

juce::File productFolder (const juce::String& company, const juce::String& productName)
{
    return makerFolder (company).getChildFile (productName);
}
} // namespace korv::platform
