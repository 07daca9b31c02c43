/*
 * Shows one parameter's text and turns pointer gestures into normalised steps. The attachment's
 * callback converts the plain value to 0..1, stores it with its text and repaints. Drags and wheel
 * turns go through nudge, which adds the step to the current normalised value, clamps it and
 * writes it through the listener base. The box's own text changes only when a value comes back
 * through the callback.
 */
#include "widgets/Vossel_NumberBox.h"

#include "lookandfeel/Colours.h"

#include <cmath>

namespace korv
{
Vossel_NumberBox::Vossel_NumberBox (juce::AudioProcessorValueTreeState& state) : attachment (state)
{
    setJustificationType (juce::Justification::centred);
    setColour (backgroundColourId, korv::Colours::transparent);
    setColour (textColourId, korv::Colours::text);
    attachment.addListener (this);
}

Vossel_NumberBox::~Vossel_NumberBox() { attachment.removeListener (this); }

void Vossel_NumberBox::setFont (const juce::Font& newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

void Vossel_NumberBox::setJustificationType (juce::Justification newJustification)
{
    justification = newJustification;
    repaint();
}

void Vossel_NumberBox::parameterChangeCallback (juce::String, float value)
{
    // With no parameter under the ID, the old text stays and is only repainted.
    if (auto* p = parameter())
    {
        // The callback brings the plain value; getText wants it normalised and returns at most 100
        // characters.
        shownValue = p->convertTo0to1 (value);
        text = p->getText (shownValue, 100);
    }

    repaint();
}

void Vossel_NumberBox::nudge (float step)
{
    auto* p = parameter();

    if (p == nullptr)
        return;

    // A host may have left a value that is not finite: move on from what the box shows.
    const auto value = p->getValue();
    // The step is then added and clamped: from 0.95, a step of 0.1 writes 1.0.
    const auto from = std::isfinite (value) ? value : shownValue;

    // Confined here rather than by the parameter, so that the host is told what is stored.
    writeUserValue (p, juce::jlimit (0.0f, 1.0f, from + step));
}

void Vossel_NumberBox::mouseDown (const juce::MouseEvent& e) { lastMousePosition = e.getPosition(); }

void Vossel_NumberBox::mouseDrag (const juce::MouseEvent& e)
{
    // An upward drag is positive: 10 px up gives 10 / 192, about 0.052 of the range. Each step is
    // measured from the last event, so steps add up over the drag.
    auto step = (float) (lastMousePosition.y - e.getPosition().y) / dragSensitivity;
    lastMousePosition = e.getPosition();

    // Shift scales the step by 0.05, so the same 10 px gives about 0.0026.
    if (e.mods.isShiftDown())
        step *= 0.05f;

    nudge (step);
}

void Vossel_NumberBox::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isAltDown())
        resetToDefault (attachment);
}

void Vossel_NumberBox::mouseDoubleClick (const juce::MouseEvent&) { resetToDefault (attachment); }

void Vossel_NumberBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The wheel's deltaY is used directly as a normalised step, with its sign flipped when the
    // wheel reports itself reversed.
    auto step = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;

    if (e.mods.isShiftDown())
        step *= 0.05f;

    nudge (step);
}

void Vossel_NumberBox::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);

    g.setFont (font);
    // A disabled box draws its text grey, whatever textColourId holds.
    g.setColour (isEnabled() ? findColour (textColourId) : juce::Colours::grey);

    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text));

    // Text goes on one line, 1 px low, only when strictly narrower than the box. Otherwise it
    // wraps from the middle line, and empty text draws nothing.
    if (getWidth() > textWidth)
        g.drawText (text, juce::Rectangle<int> (0, 1, getWidth(), getHeight()), justification, false);
    else if (text.isNotEmpty())
        g.drawMultiLineText (text, 0, getHeight() / 2, getWidth(), juce::Justification::centred);
}
} // namespace korv
