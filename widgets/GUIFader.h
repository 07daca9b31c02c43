#pragma once

#include "widgets/Vossel_ParameterAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's vertical gain fader: a seven-number scale beside a bar slider. The inner slider
// holds the parameter's normalised value and is drawn by the owner's look-and-feel; every mouse
// gesture is the fader's own, with its own drag law and thumb zone.
class GUIFader : public juce::Component,
                 public juce::SettableTooltipClient,
                 public korv::Vossel_ParameterListener,
                 public juce::Slider::Listener
{
public:
    GUIFader (juce::AudioProcessorValueTreeState& state, juce::Colour thumbColour, juce::Colour backgroundColour,
              juce::Range<int> scaleRange, bool isOutput);
    ~GUIFader() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void sliderValueChanged (juce::Slider*) override;
    void parameterChangeCallback (juce::String parameterId, float value) override;

    // The text of scale number i (0 at the bottom, 6 at the top).
    static juce::String scaleText (juce::Range<int> range, int i);

    const juce::Slider& getSlider() const { return slider; }
    juce::Rectangle<float> getThumbArea() const { return thumbArea; }

private:
    // Pixels of travel for the whole range; 0 or less when the fader is no taller than its thumb.
    float travel() const { return (float) getHeight() - thumbArea.getHeight(); }

    bool isOutput;
    juce::Colour backgroundColour;
    juce::Colour scaleColour { 0xff595959u };
    juce::Colour thumbColour;
    juce::Range<int> scaleRange;
    juce::Slider slider;
    juce::Rectangle<float> thumbArea;
    bool isDragging = false;
    bool isPressing = false; // while the slider takes the press
    juce::Point<float> lastMousePosition;

public:
    korv::Vossel_ParameterAttachment attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIFader)
};
