/*
 * Draws flat sliders from rounded rectangles: a track in the background colour, a bar or band in
 * the track colour, and thumbs thumbWidth across. Slider values are used directly as fractions of
 * the drawing size, so the positions assume values from 0 to 1. drawLinearSlider calls the
 * background and thumb methods itself, in that order, so the track sits under the bar and the
 * thumb over it. Rotary sliders get an outline arc, a value arc and a round thumb.
 */
#include "lookandfeel/Rarad_SliderLAF.h"

namespace drav
{
namespace
{
// Every other style, including the two-value and three-value horizontal ones, is drawn
// horizontally here.
bool isVertical (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
           || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}
} // namespace

// This is the integer half of thumbWidth, so an odd width loses its half pixel.
int Rarad_SliderLAF::getSliderThumbRadius (juce::Slider&) { return thumbWidth / 2; }

void Rarad_SliderLAF::drawLinearSliderBackground (juce::Graphics& g, int x, int y, int width, int height, float,
                                                  float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The layout insets the drawing area by the thumb radius; the track spans the whole component.
    const int r = getSliderThumbRadius (slider);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    // The track runs from x − r across width + thumbWidth, which is the drawing area widened by
    // one radius on each side when thumbWidth is even. The height is not widened, even for
    // vertical styles.
    g.fillRoundedRectangle ((float) (x - r), (float) y, (float) (width + thumbWidth), (float) height,
                            (float) cornerRadius);
}

void Rarad_SliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                        juce::Slider& slider)
{
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);

    const auto corner = (float) cornerRadius;

    // The two-value style draws its band and both thumbs here and returns without calling the
    // thumb method.
    if (style == juce::Slider::TwoValueHorizontal)
    {
        // Values are proportions of the drawing width, measured from the component's left edge,
        // so a thumb's centre (4 + p * width) is where the slider maps the value p.
        const double low = slider.getMinValue();
        const double high = slider.getMaxValue();

        g.setColour (slider.findColour (juce::Slider::trackColourId));
        // Worked for width 200, low 0.25, high 0.75: the band starts at 50 and is 100 + thumbWidth
        // wide, so it covers both thumbs, which start at 50 and 150. The y argument is used but x
        // is not.
        g.fillRoundedRectangle ((float) (low * width), (float) y, (float) ((high - low) * width + thumbWidth),
                                (float) height, corner);

        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillRoundedRectangle ((float) (low * width), (float) y, (float) thumbWidth, (float) height, corner);
        g.fillRoundedRectangle ((float) (high * width), (float) y, (float) thumbWidth, (float) height, corner);
        return;
    }

    const double v = slider.getValue();
    const int r = getSliderThumbRadius (slider);

    // The bar takes the band colour of the two-value drawing so that it shows against the track.
    g.setColour (slider.findColour (juce::Slider::trackColourId));

    // Vertical: the bar hangs from the top edge and grows down by v × height. Horizontal: it
    // starts r left of x and ends at x + v × width, which is the thumb's centre when x equals r.
    if (isVertical (style))
        g.fillRoundedRectangle ((float) x, (float) y, (float) width, (float) (v * height), corner);
    else
        g.fillRoundedRectangle ((float) (x - r), (float) y, (float) (v * width + r), (float) height, corner);

    // sliderPos is passed on, but the thumb method reads the value again itself.
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void Rarad_SliderLAF::drawLinearSliderThumb (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                             float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const double v = slider.getValue();
    const int r = getSliderThumbRadius (slider);
    const auto corner = (float) cornerRadius;

    g.setColour (slider.findColour (juce::Slider::thumbColourId));

    // Vertically the thumb is centred on v × height; horizontally it starts at v × width. Neither
    // uses the x or y offset along the direction of travel.
    if (isVertical (style))
        g.fillRoundedRectangle ((float) x, (float) (v * height - r), (float) width, (float) thumbWidth, corner);
    else
        g.fillRoundedRectangle ((float) (v * width), (float) y, (float) thumbWidth, (float) height, corner);
}

void Rarad_SliderLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                        float startAngle, float endAngle, juce::Slider& slider)
{
    const auto outline = slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (2.0f);
    const float radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) * 0.5f;
    // The angle at the current position, interpolated from the start angle to the end angle.
    const float toAngle = startAngle + position * (endAngle - startAngle);
    // The stroke is 4 px unless the radius is under 8, in which case it is half the radius. The
    // arc radius is pulled in by half the stroke so the stroke stays inside the bounds.
    const float lineWidth = juce::jmin (4.0f, radius * 0.5f);
    const float arcRadius = radius - lineWidth * 0.5f;
    const auto centre = bounds.getCentre();
    const juce::PathStrokeType stroke (lineWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path background;
    background.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, endAngle, true);
    g.setColour (outline);
    g.strokePath (background, stroke);

    // A disabled slider shows only the outline arc, but its thumb still marks the position.
    if (slider.isEnabled())
    {
        juce::Path value;
        value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, startAngle, toAngle, true);
        g.setColour (fill);
        g.strokePath (value, stroke);
    }

    // Angles run clockwise from 12 o'clock, hence the quarter-turn subtraction. Worked for a 50 ×
    // 50 slider at position 0.5 between −2.4 and 2.4: bounds 46, radius 23, stroke 4, arc radius
    // 21, and the 8 px thumb sits at the top, 21 px above the centre.
    const juce::Point<float> thumbCentre (
        centre.x + arcRadius * std::cos (toAngle - juce::MathConstants<float>::halfPi),
        centre.y + arcRadius * std::sin (toAngle - juce::MathConstants<float>::halfPi));
    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.fillEllipse (juce::Rectangle<float> (lineWidth * 2.0f, lineWidth * 2.0f).withCentre (thumbCentre));
}
} // namespace drav
