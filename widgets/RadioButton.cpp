/*
 * Shows one choice parameter as toggle segments that share a radio group, so lighting one turns
 * the others off. Values reach the segments through the attachment's listener callback, which
 * lights a segment without notifying. A segment the user turns on reports through
 * buttonStateChanged, which writes its index back. setButtonNames must run first, since with no
 * segments every value is ignored.
 */
#include "widgets/RadioButton.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace korv
{
void RadioButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // Inset by 2 on each side and clamped at zero for tiny buttons: a 50 x 20 button gives a block
    // at (2, 2) sized 46 x 16.
    const juce::Rectangle<float> r (2.0f, 2.0f, (float) juce::jmax (0, button.getWidth() - 4),
                                    (float) juce::jmax (0, button.getHeight() - 4));
    const auto textColour = button.findColour (juce::ToggleButton::textColourId);
    const auto offColour = button.findColour (juce::ToggleButton::tickDisabledColourId);

    g.setFont (juce::Font (ferro::KVDefaultTypeface()).withHeight (12.0f));
    g.setColour (textColour);
    g.fillRoundedRectangle (r, 1.0f);

    if (button.getToggleState())
    {
        // When lit, the block stays filled with the text colour and the label takes the other
        // colour, so it reads against the fill.
        g.setColour (offColour);
    }
    else
    {
        g.setColour (offColour);
        // A fill half a pixel inside the block leaves only a thin ring of the text colour, the
        // outline of an unlit segment: 46 x 16 becomes 45 x 15 at (2.5, 2.5).
        g.fillRoundedRectangle ({ 2.5f, 2.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                                  juce::jmax (0.0f, r.getHeight() - 1.0f) },
                                1.0f);
        g.setColour (textColour);
    }

    g.drawText (button.getButtonText(), r, juce::Justification::centred, true);
}

RadioButton::RadioButton (juce::AudioProcessorValueTreeState& state) : attachment (state)
{
    attachment.addListener (this);
}

RadioButton::~RadioButton()
{
    for (auto* b : buttons)
        b->removeListener (this);

    attachment.removeListener (this);
}

void RadioButton::setButtonNames (juce::StringArray names)
{
    // Deleting from the end empties the owned array, and each old button goes with its listener
    // registration.
    for (int i = buttons.size(); --i >= 0;)
        buttons.remove (i);

    for (const auto& name : names)
    {
        auto* b = buttons.add (std::make_unique<juce::ToggleButton>());
        b->setButtonText (name);
        b->setRadioGroupId (radioGroupId);
        b->setColour (juce::ToggleButton::textColourId, ferro::Colours::hilite);
        b->setColour (juce::ToggleButton::tickDisabledColourId, ferro::Colours::toolbar);
        b->setLookAndFeel (&lookAndFeel);
        b->addListener (this);
        addAndMakeVisible (b);
    }

    resized();
}

void RadioButton::resized()
{
    const auto n = buttons.size();
    // One or two segments fill one row; three or more split into two rows of height/2, each
    // segment half the width less 2.
    const auto rows = n < 3 ? 1 : 2;
    const auto h = getHeight() / rows;
    const auto half = getWidth() / 2;

    for (int i = 0; i < n; ++i)
    {
        const auto x = (i % 2 == 0) ? 0 : half;
        // The first two segments take the lower row: with four segments in a 100 x 40 box, 0 and 1
        // sit at y 20 and 2 and 3 at y 0, each 48 x 20.
        const auto y = (n >= 3 && i < 2) ? h : 0;
        buttons[i]->setBounds (x, y, half - 2, h);
    }

    repaint();
}

void RadioButton::buttonStateChanged (juce::Button* button)
{
    const auto index = buttons.indexOf (dynamic_cast<juce::ToggleButton*> (button));

    // Only a segment that is on writes, so the segment the group switches off does not.
    if (index < 0 || ! button->getToggleState())
        return;

    // The index is written normalised: of three choices, index 2 is written as 1.0.
    if (auto* parameter = attachment.state.getParameter (attachment.parameterId))
        writeUserValue (parameter, parameter->convertTo0to1 ((float) index));
}

void RadioButton::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);

    for (auto* b : buttons)
        b->setTooltip (text);
}

void RadioButton::parameterChangeCallback (juce::String, float value)
{
    // The index is the value truncated toward zero; anything outside the segments (NaN too)
    // leaves the selection as it is.
    if (! (value > -1.0f && value < (float) buttons.size()))
        return;

    // With three segments, 2.9 lights segment 2 and 3.0 is ignored.
    buttons[(int) value]->setToggleState (true, juce::dontSendNotification);
}
} // namespace korv
