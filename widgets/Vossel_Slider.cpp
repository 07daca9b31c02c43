/*
 * Binds each knob to one parameter. The attachment's callback sets the normalised slider value
 * silently, and a user change writes that value straight to the parameter. KVSlider draws in a
 * unit square scaled to its bounds: a rail ring, a value band, a pointer and a level ring. The
 * radii come from two thicknesses. setMeterValue builds the level ring and turns it on, and
 * nothing here turns it off.
 */
#include "widgets/Vossel_Slider.h"

#include "lookandfeel/Colours.h"

namespace korv
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

Vossel_Slider::Vossel_Slider (juce::AudioProcessorValueTreeState& state) : attachment (state)
{
    setRange (0.0, 1.0, 0.0);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    // A start of 1.06π and an end of 2.94π leave a 0.12π gap centred at 6 o'clock (3π, the same as
    // π). Drags stop at both ends.
    setRotaryParameters (1.06f * pi, 2.94f * pi, true);

    setColour (juce::Slider::backgroundColourId, korv::Colours::background);
    setColour (juce::Slider::thumbColourId, korv::Colours::transparent);
    setColour (juce::Slider::trackColourId, korv::Colours::component_fill);
    setColour (juce::Slider::rotarySliderFillColourId, korv::Colours::component_value);
    setColour (juce::Slider::rotarySliderOutlineColourId, korv::Colours::component_fill);

    attachment.addListener (this);
    addListener (this);
}

Vossel_Slider::~Vossel_Slider()
{
    removeListener (this);
    attachment.removeListener (this);
    setLookAndFeel (nullptr);
}

void Vossel_Slider::parameterChangeCallback (juce::String, float value)
{
    if (auto* parameter = attachment.state.getParameter (attachment.parameterId))
        setValue (parameter->convertTo0to1 (value), juce::dontSendNotification);
}

void Vossel_Slider::sliderValueChanged (juce::Slider* slider)
{
    writeUserValue (attachment.state.getParameter (attachment.parameterId), (float) slider->getValue());
}

KVSlider::KVSlider (juce::AudioProcessorValueTreeState& state) : Vossel_Slider (state)
{
    // With both thicknesses at 0.14, the rail runs from radius 0.36 to 0.5, the value band from
    // 0.36 to 0.45 and the level ring from 0.47 to 0.5.
    setRailThickness (0.14f, 0.14f);

    const auto hilite = ferro::Colours::hilite;
    meterColour = hilite.withLightness (juce::jmin (1.0f, hilite.getLightness() * 0.85f)).withAlpha ((juce::uint8) 0x80);
}

KVSlider::~KVSlider() { setLookAndFeel (nullptr); }

void KVSlider::mouseDoubleClick (const juce::MouseEvent&) { resetToDefault (attachment); }

void KVSlider::setRailThickness (float t, float u)
{
    railThickness = t;
    rimThickness = u;

    railPath.clear();
    // The outer circle runs clockwise and the inner one anticlockwise, so non-zero winding leaves
    // a ring. With t of 0.5 or more, only the full disc remains.
    railPath.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, twoPi, true);

    if (0.5f - t > 0.0f)
        railPath.addCentredArc (0.5f, 0.5f, 0.5f - t, 0.5f - t, 0.0f, 0.0f, -twoPi, false);

    railPath.closeSubPath();

    // For t of 0.14, the pointer runs from radius 0.184 to 0.31, inside the rail's inner edge at
    // 0.36.
    pointerOuterRadius = 0.45f - t;
    pointerInnerRadius = pointerOuterRadius - 0.9f * t;

    if (pointerInnerRadius > pointerOuterRadius)
        pointerOuterRadius = pointerInnerRadius;
}

void KVSlider::resized() { setRailThickness (railThickness, rimThickness); }

void KVSlider::paint (juce::Graphics& g)
{
    const auto t = railThickness;
    const auto p = (float) ((getValue() - getMinimum()) / (getMaximum() - getMinimum()));
    // The angle counts clockwise from 12 o'clock: p of 0 gives -π at 6 o'clock, and p of 0.25
    // gives -π/2 at 9 o'clock. The rotary parameters set in the base class play no part in this
    // drawing.
    const auto a = -pi + twoPi * p;
    const auto w = rimThickness * 0.05f / 0.14f;

    valuePath.clear();
    valuePath.addCentredArc (0.5f, 0.5f, 0.5f - w, 0.5f - w, 0.0f, -pi, a, true);
    valuePath.addCentredArc (0.5f, 0.5f, 0.5f - t, 0.5f - t, 0.0f, a, -pi, false);
    valuePath.closeSubPath();

    // Subtracting π/2 turns the clock angle into screen x and y with y pointing down. At p of 0,
    // theta is -3π/2, which gives a point straight below the centre.
    const auto theta = a - juce::MathConstants<float>::halfPi;
    pointerLine[0] = 0.5f + pointerInnerRadius * std::cos (theta);
    pointerLine[1] = 0.5f + pointerInnerRadius * std::sin (theta);
    pointerLine[2] = 0.5f + pointerOuterRadius * std::cos (theta);
    pointerLine[3] = 0.5f + pointerOuterRadius * std::sin (theta);

    const auto scale = juce::AffineTransform::scale ((float) getWidth(), (float) getHeight());

    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (scale);

        g.setColour (ferro::Colours::toolbar);
        g.fillPath (railPath);

        g.setColour (ferro::Colours::hilite);
        g.fillPath (valuePath);

        juce::Path pointer;
        pointer.startNewSubPath (pointerLine[0], pointerLine[1]);
        pointer.lineTo (pointerLine[2], pointerLine[3]);
        // The pointer is stroked in the highlight colour still set above. Its width is in
        // unit-square units and is scaled by the component's width and height.
        g.strokePath (pointer,
                      juce::PathStrokeType (t * 0.175f, juce::PathStrokeType::beveled, juce::PathStrokeType::rounded));
    }

    if (meterVisible.load())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (scale);
        g.setColour (meterColour);
        g.fillPath (meterPath);
    }
}

void KVSlider::setMeterValue (float level)
{
    meterVisible.store (true);
    meterValue = level;

    const auto b = -pi + twoPi * level;
    const auto d = rimThickness * 0.03f / 0.14f;

    meterPath.clear();
    meterPath.addCentredArc (0.5f, 0.5f, 0.5f, 0.5f, 0.0f, -pi, b, true);
    meterPath.addCentredArc (0.5f, 0.5f, 0.5f - d, 0.5f - d, 0.0f, b, -pi, false);
    meterPath.closeSubPath();

    repaint();
}
} // namespace korv
