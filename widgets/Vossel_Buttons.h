#pragma once

#include "widgets/FiniteParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace korv
{
// An on/off button bound to a parameter as JUCE's button attachment binds it: it carries the
// parameter's name, shows its state and writes clicks back as one gesture each. A value that is
// not finite leaves the state as it is.
class Vossel_ToggleButton : public juce::ToggleButton
{
public:
    explicit Vossel_ToggleButton (juce::AudioProcessorValueTreeState& state);
    ~Vossel_ToggleButton() override;

    // An ID the tree does not hold changes nothing (text, state and earlier binding stay).
    void setParameterId (juce::String parameterId);

private:
    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<FiniteButtonAttachment> buttonAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_ToggleButton)
};

// Draws a text button from three images (normal, pressed, mouse over), never its text.
class Vossel_TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted,
                               bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;

    bool useImages = false;
    juce::Image normalImage;
    juce::Image downImage;
    juce::Image overImage;
};

// A push button in the kit's colours, with an optional image mode.
class Vossel_TextButton : public juce::TextButton
{
public:
    Vossel_TextButton();
    ~Vossel_TextButton() override;

    // Switches to image mode for good; with resizeToImage the button takes the normal image's size.
    void setImages (juce::Image& normal, juce::Image& down, juce::Image& over, bool resizeToImage);

private:
    Vossel_TextButtonLAF ownLookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_TextButton)
};
} // namespace korv
