#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace drav
{
// The product's toggles: a rounded box in the highlight colour with dark text when on,
// the reverse when off. Hover and press change nothing.
class Rarad_ToggleLAF : public juce::LookAndFeel_V4
{
public:
    Rarad_ToggleLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};
} // namespace drav
