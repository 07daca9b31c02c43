/*
 * Drives a two-thumb slider from two attachments. Parameter values arrive denormalised and are
 * turned into 0 to 1 thumb positions without a notification. A user drag writes both thumbs back
 * as normalised values. The panel class below only fills a rounded rectangle.
 */
#include "widgets/Vossel_RangeSlider.h"

#include "lookandfeel/Colours.h"

namespace korv
{
Vossel_RangeSlider::Vossel_RangeSlider (juce::AudioProcessorValueTreeState& stateToUse)
    : state (stateToUse), lowAttachment (stateToUse), highAttachment (stateToUse)
{
    setSliderStyle (juce::Slider::TwoValueHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 0.0);
    setColour (juce::Slider::backgroundColourId, korv::Colours::component_fill);
    setColour (juce::Slider::trackColourId, korv::Colours::component_value);
    setColour (juce::Slider::thumbColourId, korv::Colours::transparent);

    // Listening both ways: slider changes lead to parameter writes, and attachment callbacks lead
    // to thumb moves. The destructor removes all three registrations.
    addListener (this);
    lowAttachment.addListener (this);
    highAttachment.addListener (this);
}

Vossel_RangeSlider::~Vossel_RangeSlider()
{
    removeListener (this);
    lowAttachment.removeListener (this);
    highAttachment.removeListener (this);
}

// Low binds first and gets its initial value before high is bound. If that low value lies above
// the current high thumb, the high thumb is nudged up until the high update sets it.
void Vossel_RangeSlider::setParameterIds (juce::String lowParameterId, juce::String highParameterId)
{
    lowAttachment.setParameterId (lowParameterId);
    highAttachment.setParameterId (highParameterId);
}

void Vossel_RangeSlider::sliderValueChanged (juce::Slider*)
{
    // Both, also the one whose thumb did not move: a thumb pushed by a host change is written here.
    writeUserValue (state.getParameter (lowAttachment.parameterId), (float) getMinValue());
    writeUserValue (state.getParameter (highAttachment.parameterId), (float) getMaxValue());
}

// An ID matching both attachments reaches only the low thumb. For example, a linear range of 0 to
// 200 holding 50 gives 0.25. dontSendNotification keeps sliderValueChanged from writing the value
// straight back.
void Vossel_RangeSlider::parameterChangeCallback (juce::String parameterId, float value)
{
    if (parameterId == lowAttachment.parameterId)
    {
        if (auto* p = state.getParameter (parameterId))
            setMinValue (p->convertTo0to1 (value), juce::dontSendNotification, true);
    }
    else if (parameterId == highAttachment.parameterId)
    {
        if (auto* p = state.getParameter (parameterId))
            setMaxValue (p->convertTo0to1 (value), juce::dontSendNotification, true);
    }
}

Vossel_Component::Vossel_Component() { setColour (backgroundColourId, korv::Colours::background); }

void Vossel_Component::setCornerRadius (int radius)
{
    cornerRadius = radius;
    repaint();
}

void Vossel_Component::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    // The radius is in pixels; a radius of 0 gives square corners.
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) cornerRadius);
}
} // namespace korv
