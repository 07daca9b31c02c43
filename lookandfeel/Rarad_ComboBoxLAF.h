#pragma once

#include "lookandfeel/PopupMenuLAF.h"

namespace drav
{
// The product's small combo box: a flat rounded box in the box's background colour with the
// selected item centred in the small label font, and a compact popup list.
class Rarad_ComboBoxLAF : public korv::PopupMenuLAF
{
public:
    Rarad_ComboBoxLAF();

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
} // namespace drav
