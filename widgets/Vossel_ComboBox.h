#pragma once

#include "widgets/FiniteParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace korv
{
// The kit's thin-outlined combo look: no fill, a small down arrow, left-aligned text.
class Vossel_ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

// The combo drawing shared by the kit's combo look and its default look.
void drawKitComboBox (juce::Graphics&, int width, int height, juce::ComboBox&);
void positionKitComboBoxText (juce::ComboBox&, juce::Label&, const juce::Font&);

// A combo box that fills itself from a choice parameter and stays bound to it as JUCE's combo
// box attachment binds it; a value that is not finite leaves the selection as it is.
class Vossel_ComboBox : public juce::ComboBox
{
public:
    explicit Vossel_ComboBox (juce::AudioProcessorValueTreeState& state);
    ~Vossel_ComboBox() override;

    // Anything but a choice parameter in the tree leaves the box as it was.
    void setParameterId (juce::String parameterId);

private:
    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<FiniteComboBoxAttachment> comboAttachment;
    Vossel_ComboBoxLAF lookAndFeel; // built with the box, not installed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vossel_ComboBox)
};
} // namespace korv
