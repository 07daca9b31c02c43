#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace drav
{
// The band range slider: a flat track, a band between the two values and two rectangular thumbs.
// Every colour comes from the slider's own colour IDs.
class Rarad_SliderLAF : public juce::LookAndFeel_V4
{
public:
    Rarad_SliderLAF() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;

    const int cornerRadius = 3;
    const int thumbWidth = 8; // half of it is the thumb radius the slider layout insets by
};
} // namespace drav
