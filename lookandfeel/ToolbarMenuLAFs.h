#pragma once

#include "lookandfeel/PopupMenuLAF.h"

namespace ferro
{
// The toolbar's settings menu: an icon of three white bars; the selected text never shows.
class SettingsMenuLAF : public korv::PopupMenuLAF
{
public:
    SettingsMenuLAF();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};

// The toolbar's preset menu: no box of its own, the preset name centred in bold.
class PresetMenuLAF : public korv::PopupMenuLAF
{
public:
    PresetMenuLAF();

    void drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) override {}
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
} // namespace ferro
