/*
 * Paints one vertical fader from the slider's colours and value, in three layers: track, value
 * bar, thumb.
 */
#include "lookandfeel/FaderDrawing.h"

namespace korv
{
void drawFaderSlider (juce::Graphics& g, int w, int h, juce::Slider& slider)
{
    const double v = slider.getValue();

    // Worked for 40 × 200 at value 0.25: the track is 8 px wide at x 16, and the bar runs from y
    // 150 to the bottom. The thumb is 40 × 17.8 with its top at 0.75 × (200 − 17.8) ≈ 136.7, so at
    // 0 it rests on the bottom and at 1 it touches the top.
    const int m = (int) (0.2 * w);
    const int tx = (int) (0.5 * (w - m));
    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillRect (tx, 0, m, h);

    const int yb = (int) (h - v * h);
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillRect (tx, yb, m, h - yb);

    const float fw = (float) w;
    const float th = fw / 2.25f;
    const float ty = (float) ((1.0 - v) * (double) ((float) h - th));
    const juce::Rectangle<float> thumb (0.0f, ty, fw, th);

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // The thumb body is filled in the background colour with corners of a tenth of the width. A
    // thumb-coloured ring is then drawn, inset by a thirtieth of the width and a fifteenth of the
    // width thick.
    g.fillRoundedRectangle (thumb, fw / 10.0f);

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.drawRoundedRectangle (thumb.reduced (fw / 30.0f), fw / 10.0f, fw / 15.0f);
}
} // namespace korv
