#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// The alert fonts: the embedded display face made bold, 23 for titles and 16 for messages.
// Each call builds the face again from the embedded data.
juce::Font Vossel_AlertTitleFont();
juce::Font Vossel_AlertMessageFont();

// The kit's default look: light popup menus, dark alerts and text buttons, the display face for
// alert texts, a thin-outlined combo box and a thin-arc knob.
class Vossel_DefaultLAF : public juce::LookAndFeel_V4
{
public:
    Vossel_DefaultLAF();

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
};
} // namespace korv
