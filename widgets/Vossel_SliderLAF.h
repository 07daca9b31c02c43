#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// Thin arcs and a round thumb in the slider's rotary outline, rotary fill and thumb colours;
// shared by the kit's slider look and its default look.
void drawThinRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&);

// The kit's slider look: frames of a vertical film strip, or without one plain arcs and bars
// in the slider's own colours.
class Vossel_SliderLAF : public juce::LookAndFeel_V4
{
public:
    Vossel_SliderLAF() = default;
    ~Vossel_SliderLAF() override = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawLinearSliderThumb (juce::Graphics&, int, int, int, int, float, float, float,
                                juce::Slider::SliderStyle, juce::Slider&) override {}
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    int numFrames = 0;      // 0: the drawn style
    juce::Image filmStrip;  // frames stacked top to bottom, each as wide as the slider
};
} // namespace korv
