/*
 * Sends linear slider drawing to the shared fader painter, which draws in the slider's own area
 * and ignores the position arguments.
 */
#include "lookandfeel/OutputFaderLAF.h"

#include "lookandfeel/FaderDrawing.h"

namespace ferro
{
void OutputFaderLAF::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    korv::drawFaderSlider (g, width, height, slider);
}
} // namespace ferro
