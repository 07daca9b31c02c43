/*
 * Implements a vertical fader that owns a bar slider holding the normalised value and handles
 * every mouse event itself. Parameter changes arrive through the attachment's
 * parameterChangeCallback and set the slider silently. User moves change the slider with
 * notification, and sliderValueChanged writes them to the parameter through korv::writeUserValue.
 * paint draws the seven scale numbers, coloured by value, and recomputes thumbArea. Double-click
 * hit testing and travel() both read thumbArea, so they depend on a paint at the current size.
 */
#include "widgets/GUIFader.h"

#include <sstream>

GUIFader::GUIFader (juce::AudioProcessorValueTreeState& state, juce::Colour thumbColourToUse,
                    juce::Colour backgroundColourToUse, juce::Range<int> range, bool output)
    : isOutput (output),
      backgroundColour (backgroundColourToUse),
      thumbColour (thumbColourToUse),
      scaleRange (range),
      attachment (state)
{
    setPaintingIsUnclipped (true);

    slider.setSliderStyle (juce::Slider::LinearBarVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // A 0..1 range with no interval lets the slider hold the parameter's normalised value
    // directly.
    slider.setRange (0.0, 1.0, 0.0);
    slider.setValue (0.0, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, thumbColour);
    slider.setColour (juce::Slider::backgroundColourId, backgroundColour);
    slider.setColour (juce::Slider::trackColourId, scaleColour);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider.setPaintingIsUnclipped (true);

    slider.addListener (this);
    addAndMakeVisible (slider);
    // The slider takes no clicks, so every press lands on this component's handlers.
    slider.setInterceptsMouseClicks (false, false);

    attachment.addListener (this);
}

GUIFader::~GUIFader()
{
    attachment.removeListener (this);
    slider.removeListener (this);
}

void GUIFader::resized()
{
    const auto w = getWidth();
    const auto half = w / 2;
    // Width 40 gives a 20 px slider, at x 20 for an output fader and at x 0 otherwise.
    slider.setBounds (isOutput ? w - half : 0, 0, half, getHeight());
}

juce::String GUIFader::scaleText (juce::Range<int> range, int i)
{
    const auto lo = (float) range.getStart();
    const auto hi = (float) range.getEnd();
    // For the range -15..15, i = 1 gives -10 and i = 3 gives 0.
    const float number = lo + (hi - lo) * (float) i / 6.0f;

    std::ostringstream out; // six significant digits, no trailing zeros
    out << (double) number;
    return out.str();
}

void GUIFader::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto v = (float) slider.getValue();

    // The text column is inset by a fifth of the width on the left for an input fader. With w =
    // 40, a = 8, so an input column runs from 8 to 40.
    const auto a = (int) (0.2f * (float) w);
    const auto x0 = isOutput ? 0 : a;
    const auto right = x0 + w - a;
    const auto left = (int) ((float) x0 + 0.001f * (float) w);
    const auto columnWidth = juce::jmax (0, right - left);

    // Row height is a thirteenth of the height. With h = 260, r = 20, and the rows land at y 240,
    // 200, ..., 0, from bottom to top.
    const auto r = h / 13;
    g.setFont (0.85f * (float) r);

    auto remaining = h;

    for (int i = 0; i <= 6; ++i)
    {
        // A number is lit once the value nears its level. With v = 0.5, i = 3 gives 0.481, which
        // is lit, and i = 4 gives 0.648, which is not.
        g.setColour (((float) i - 0.111f) / 6.0f > v ? scaleColour : thumbColour);

        const auto rowHeight = juce::jmin (remaining, r);
        remaining -= rowHeight;
        g.drawText (scaleText (scaleRange, i), juce::Rectangle<int> (left, remaining, columnWidth, rowHeight),
                    juce::Justification::centred, false);

        // Skips a gap of one row before the next number, clamped so the top rows cannot go
        // negative.
        remaining = juce::jmax (0, remaining - r);
    }

    // The thumb height is the width divided by 2.25, so w = 45 gives 20. It sits at the top when v
    // is 1 and at the bottom when v is 0.
    const auto thumbHeight = (float) w / 2.25f;
    thumbArea = { 0.0f, ((float) h - thumbHeight) * (1.0f - v), (float) w, thumbHeight };
}

void GUIFader::mouseDown (const juce::MouseEvent& e)
{
    // Hand the slider a press at the height where its own absolute drag reads the current
    // value, so it begins its drag. Read back from a pixel position the value can differ in
    // its last bits: a press alone must neither move it nor tell the host anything.
    const auto before = slider.getValue();
    const auto v = (float) before;
    // Maps the value to the slider's height: v = 1 gives y 1 and v = 0 gives y h - 1.
    const juce::Point<float> atValue { e.position.x, 1.0f + (float) (getHeight() - 2) * (1.0f - v) };
    {
        // isPressing makes sliderValueChanged ignore anything the forwarded press sets.
        const juce::ScopedValueSetter<bool> pressing (isPressing, true);
        slider.mouseDown (juce::MouseEvent (e.source, atValue, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX,
                                            e.tiltY, &slider, this, e.eventTime, e.position, e.mouseDownTime,
                                            e.getNumberOfClicks(), false));
    }
    slider.setValue (before, juce::dontSendNotification);

    isDragging = true;
    lastMousePosition = e.position;
}

void GUIFader::mouseDrag (const juce::MouseEvent& e)
{
    // A fader no taller than its thumb has no travel: leave the value alone rather than
    // divide by zero or by a negative height.
    if (isDragging && travel() > 0.0f)
    {
        // Dragging up by the full travel covers the whole range. With a travel of 240, 24 px up
        // adds 0.1.
        const auto step = (lastMousePosition.y - e.position.y) / travel();
        slider.setValue ((float) slider.getValue() + step, juce::sendNotificationAsync);
    }

    // Repaints on every drag, even when no drag began, so the scale colours follow the value.
    repaint();
    lastMousePosition = e.position;
}

void GUIFader::mouseUp (const juce::MouseEvent& e)
{
    if (isDragging)
    {
        // Forwarding the release lets the slider end the drag it began in mouseDown.
        slider.mouseUp (e);
        isDragging = false;
    }
}

void GUIFader::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto x = e.position.x;
    const auto y = e.position.y;

    // A double-click inside the last painted thumb resets the parameter to its default.
    if (x >= thumbArea.getX() && y >= thumbArea.getY() && x < thumbArea.getRight() && y < thumbArea.getBottom())
    {
        korv::resetToDefault (attachment);
        return;
    }

    if (travel() > 0.0f)
        slider.setValue (1.0f - y / travel(), juce::sendNotificationAsync);
}

void GUIFader::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // A disabled slider hands the wheel to its parent, which is this fader.
    if (slider.isEnabled())
        slider.mouseWheelMove (e, wheel);
}

void GUIFader::sliderValueChanged (juce::Slider*)
{
    // Skips writes while the slider is taking a press, so a press alone tells the host nothing.
    if (isPressing)
        return;

    korv::writeUserValue (attachment.state.getParameter (attachment.parameterId), (float) slider.getValue());
}

void GUIFader::parameterChangeCallback (juce::String, float value)
{
    // getParameter gives null for an unknown id, and then only a repaint happens.
    if (auto* parameter = attachment.state.getParameter (attachment.parameterId))
        slider.setValue (parameter->convertTo0to1 (value), juce::dontSendNotification);

    repaint();
}
