#include "platform/DisplayScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv::platform
{
double mainDisplayScale()
{
    // JUCE's desktop belongs to the message thread; a host may build an instance on another one.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return 1.0;

    // Without an X server there is no primary display; the deprecated getMainDisplay()
    // would hand back a reference to nothing.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}
} // namespace korv::platform
