#pragma once

#include "widgets/Vossel_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// Draws one segment of a radio group: a rounded block, filled when on, outlined when off.
class RadioButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

// The choices of one choice parameter as a row (or two) of segments; the lit one follows the
// parameter and a segment the user turns on writes its index back.
class RadioButton : public juce::Component,
                    public juce::Button::Listener,
                    public juce::SettableTooltipClient,
                    public Vossel_ParameterListener
{
public:
    static constexpr int radioGroupId = 1000;

    explicit RadioButton (juce::AudioProcessorValueTreeState& state);
    ~RadioButton() override;

    // Replaces every segment; none is lit until the parameter next arrives.
    void setButtonNames (juce::StringArray names);

    void resized() override;
    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override;
    void setTooltip (const juce::String& text) override;
    void parameterChangeCallback (juce::String parameterId, float value) override;

    const juce::OwnedArray<juce::ToggleButton>& getButtons() const { return buttons; }

private:
    RadioButtonLAF lookAndFeel; // before the buttons, so they go first
    juce::OwnedArray<juce::ToggleButton> buttons;

public:
    Vossel_ParameterAttachment attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadioButton)
};
} // namespace korv
