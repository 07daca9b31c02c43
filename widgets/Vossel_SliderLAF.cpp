/*
 * Draws the kit's sliders. When numFrames is above zero, a film strip image replaces drawn shapes;
 * otherwise rotary sliders get thin arcs and linear sliders a 5-pixel bar, in the slider's own
 * colours.
 */
#include "widgets/Vossel_SliderLAF.h"

namespace korv
{
void drawThinRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto toAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    // Example: a 60 by 60 slider gives bounds of 56, a radius of 28, a line width of 4 and an arc
    // radius of 26, so the stroke covers 24 to 28. At 10 by 10, the radius is 3 and the line width
    // 1.5.
    const auto lineW = juce::jmin (4.0f, radius * 0.5f);
    const auto arcRadius = radius - lineW * 0.5f;
    const juce::PathStrokeType stroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                              rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (background, stroke);

    // A disabled slider shows only the background arc and the thumb.
    if (slider.isEnabled())
    {
        juce::Path valueArc;
        valueArc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                                rotaryStartAngle, toAngle, true);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.strokePath (valueArc, stroke);
    }

    const juce::Point<float> thumb (
        bounds.getCentreX() + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
        bounds.getCentreY() + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // The thumb's diameter is twice the line width, centred on the arc at the value angle.
    g.fillEllipse (juce::Rectangle<float> (lineW * 2.0f, lineW * 2.0f).withCentre (thumb));
}

void Vossel_SliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    if (numFrames > 0)
    {
        // The index is truncated: 64 frames at 0.5 show frame 31, and only a position of exactly 1
        // reaches the last frame. The frame is drawn at the top left at slider width, ignoring x
        // and y.
        const auto frame = (int) ((float) (numFrames - 1) * sliderPos);
        const auto frameHeight = filmStrip.isValid() ? filmStrip.getHeight() / numFrames : 0;
        g.drawImage (filmStrip, 0, 0, slider.getWidth(), frameHeight, 0, frame * frameHeight, slider.getWidth(),
                     frameHeight);
        return;
    }

    drawThinRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}

void Vossel_SliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (numFrames > 0)
    {
        if (filmStrip.isValid())
            g.drawImageAt (filmStrip, 0, (int) sliderPos);
        return;
    }

    const auto vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
                          || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;

    g.setColour (slider.findColour (juce::Slider::trackColourId));

    // Background and thumb drawing are empty overrides, so this bar at the thumb position is the
    // only mark. It lies across a vertical slider and upright on a horizontal one.
    if (vertical)
        g.fillRect (juce::Rectangle<float> ((float) x, sliderPos, (float) width, 5.0f));
    else
        g.fillRect (juce::Rectangle<float> (sliderPos, (float) y, 5.0f, (float) height));
}
} // namespace korv
