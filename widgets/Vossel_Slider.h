#pragma once

#include "widgets/Vossel_ParameterAttachment.h"
#include "widgets/Vossel_SliderLAF.h"

#include <atomic>

namespace korv
{
// The kit's knob base: a rotary slider over the parameter's normalised value (0 to 1),
// bound through its attachment. User changes go straight to the parameter.
class Vossel_Slider : public juce::Slider, public juce::Slider::Listener, public Vossel_ParameterListener
{
public:
    explicit Vossel_Slider (juce::AudioProcessorValueTreeState& state);
    ~Vossel_Slider() override;

    void parameterChangeCallback (juce::String parameterId, float value) override;
    void sliderValueChanged (juce::Slider*) override;

    Vossel_ParameterAttachment attachment;
    Vossel_SliderLAF lookAndFeel; // built with the knob, never installed

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_Slider)
};

// The editor's knob, drawn in the editor palette: a dark rail, a value sector growing
// clockwise from 6 o'clock, a pointer and, once a level arrives, a level ring on the rim.
class KVSlider : public Vossel_Slider
{
public:
    explicit KVSlider (juce::AudioProcessorValueTreeState& state);
    ~KVSlider() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // t: rail width, u: the outer rim left to the level ring (unit-square units).
    void setRailThickness (float railThickness, float rimThickness);
    void setMeterValue (float level);
    float getMeterValue() const { return meterValue; }

    bool isMeterVisible() const { return meterVisible.load(); }

private:
    float railThickness = 0.0f;
    float rimThickness = 0.0f;
    juce::Path valuePath;
    juce::Path railPath;
    float pointerInnerRadius = 0.0f;
    float pointerOuterRadius = 0.0f;
    float pointerLine[4] {};
    juce::Colour meterColour;
    juce::Path meterPath;
    float meterValue = 0.0f;
    std::atomic<bool> meterVisible { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSlider)
};
} // namespace korv
