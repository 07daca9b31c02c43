/*
 * Draws a compact combo box: a rounded fill with centred label text, and a popup menu sized from
 * small metrics. Rows are measured at 10 px and are 16 px high, separators are truncated to 1 px,
 * each item is measured with two M's added, and six M's set the minimum width.
 */
#include "lookandfeel/Rarad_ComboBoxLAF.h"
#include "lookandfeel/Colours.h"

#include "lookandfeel/Fonts.h"

namespace drav
{
Rarad_ComboBoxLAF::Rarad_ComboBoxLAF()
    : korv::PopupMenuLAF ({ 10.0f, 16.0f, 1.625f, juce::Font(), juce::Font(), ferro::Colours::hilite, "MM",
                            "MMMMMM" })
{
}

void Rarad_ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // Only the fill is drawn, with 3 px corners; there is no arrow, and the button geometry
    // arguments are ignored.
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
}

juce::Font Rarad_ComboBoxLAF::getComboBoxFont (juce::ComboBox&) { return ferro::KVSmallLabelFont(); }

void Rarad_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds());
    label.setJustificationType (juce::Justification::centred);
    // The label's text colour is copied from the box each time the text is positioned.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (getComboBoxFont (box));
}
} // namespace drav
