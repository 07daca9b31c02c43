/*
 * Draws toggle buttons as a filled rounded box whose fill and text colours swap with the toggle
 * state; the colour passed in and the hover and press flags are ignored.
 */
#include "lookandfeel/Rarad_ToggleLAF.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace drav
{
void Rarad_ToggleLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    g.setColour (button.getToggleState() ? ferro::Colours::hilite : ferro::Colours::toolbar);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), 3.0f);
}

void Rarad_ToggleLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The qualified call skips virtual dispatch, so a subclass that overrides drawButtonBackground
    // does not change the toggle's box.
    Rarad_ToggleLAF::drawButtonBackground (g, button, {}, false, false);

    // The text takes whichever colour the box is not using, so it contrasts in both states.
    g.setColour (button.getToggleState() ? ferro::Colours::toolbar : ferro::Colours::hilite);
    g.setFont (ferro::KVSmallLabelFont());
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}
} // namespace drav
