#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ferro
{
// The editor's input and output faders: the same fader drawing as the plug-in-wide look.
class OutputFaderLAF : public juce::LookAndFeel_V4
{
public:
    OutputFaderLAF() = default;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}
};
} // namespace ferro
