#pragma once

#include "core/GlobalIds.h"

#include <juce_events/juce_events.h>

#include <vector>

namespace korv
{
// Carries the GUI scale from the toolbar to the editor shell: the design size, the list of
// scales in percent and the index of the current one. The change message is asynchronous.
class EditorInfo : public juce::ChangeBroadcaster
{
public:
    EditorInfo (float width, float height)
        : designWidth (width), designHeight (height), sizes (vossel_EditorSizes.begin(), vossel_EditorSizes.end())
    {
    }

    ~EditorInfo() override = default;

    // The scale as a factor (1.0 at 100 %).
    float scale() const
    {
        return (float) sizes[(size_t) juce::jlimit (0, (int) sizes.size() - 1, sizeIndex)] / 100.0f;
    }

    float designWidth;
    float designHeight;
    std::vector<int> sizes;
    int sizeIndex = 1;
};
} // namespace korv
