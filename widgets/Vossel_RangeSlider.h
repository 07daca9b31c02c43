#pragma once

#include "widgets/Vossel_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// A horizontal two-thumb slider over normalised values; the low thumb follows one parameter,
// the high thumb another. A user change writes both parameters.
class Vossel_RangeSlider : public juce::Slider, public juce::Slider::Listener, public Vossel_ParameterListener
{
public:
    explicit Vossel_RangeSlider (juce::AudioProcessorValueTreeState& state);
    ~Vossel_RangeSlider() override;

    void setParameterIds (juce::String lowParameterId, juce::String highParameterId);

    void sliderValueChanged (juce::Slider*) override;
    void parameterChangeCallback (juce::String parameterId, float value) override;

private:
    juce::AudioProcessorValueTreeState& state;

public:
    Vossel_ParameterAttachment lowAttachment;
    Vossel_ParameterAttachment highAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_RangeSlider)
};

// A plain panel: a rounded rectangle in its background colour.
class Vossel_Component : public juce::Component
{
public:
    // The same number as the number box's background id.
    enum ColourIds
    {
        backgroundColourId = 0x2000000
    };

    Vossel_Component();

    void setCornerRadius (int radius);
    void paint (juce::Graphics&) override;

private:
    int cornerRadius = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_Component)
};
} // namespace korv
