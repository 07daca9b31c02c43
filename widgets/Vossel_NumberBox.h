#pragma once

#include "widgets/Vossel_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// A compact read-out of one parameter's own text. A vertical drag or the wheel moves the
// value, a double-click or an Alt-release puts it back to its default.
class Vossel_NumberBox : public juce::Component,
                         public juce::SettableTooltipClient,
                         public Vossel_ParameterListener
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2000000,
        textColourId = 0x2000001
    };

    explicit Vossel_NumberBox (juce::AudioProcessorValueTreeState& state);
    ~Vossel_NumberBox() override;

    void setFont (const juce::Font& newFont);
    void setJustificationType (juce::Justification newJustification);

    const juce::String& getText() const { return text; }
    const juce::Font& getFont() const { return font; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;

    void parameterChangeCallback (juce::String parameterId, float value) override;

    Vossel_ParameterAttachment attachment;

private:
    juce::RangedAudioParameter* parameter() const { return attachment.state.getParameter (attachment.parameterId); }
    void nudge (float step);

    juce::String text;
    float shownValue = 0.0f; // normalised value of the text
    float dragSensitivity = 192.0f; // pixels for the whole normalised range
    juce::Point<int> lastMousePosition;
    juce::Font font { 13.0f, juce::Font::plain };
    juce::Justification justification { juce::Justification::centred };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_NumberBox)
};
} // namespace korv
