#include "platform/DisplayScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv::platform
{
double mainDisplayScale()
{
    // Without an X server there is no primary display; the deprecated getMainDisplay()
    // would hand back a reference to nothing.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}
} // namespace korv::platform
