/*
 * Builds two toolbar combo-box looks on the shared popup-menu base, both constructed from the same
 * metrics with 13-high embedded regular and bold faces and the highlight colour. Each overrides
 * only how the closed box and its label appear.
 */
#include "lookandfeel/ToolbarMenuLAFs.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace ferro
{
namespace
{
korv::PopupMenuLAF::Metrics toolbarMenuMetrics()
{
    juce::Font regular (KVDefaultTypeface());
    regular.setHeight (13.0f);
    juce::Font bold (KVBoldTypeface());
    bold.setHeight (13.0f);

    return { 14.0f, 30.0f, 1.625f, regular, bold, ferro::Colours::hilite, "MMMMM",
             juce::String::repeatedString ("M", 17) };
}
} // namespace

SettingsMenuLAF::SettingsMenuLAF() : korv::PopupMenuLAF (toolbarMenuMetrics()) {}

void SettingsMenuLAF::drawComboBox (juce::Graphics& g, int width, int, bool, int, int, int, int, juce::ComboBox&)
{
    g.setColour (juce::Colours::white);

    // Bars 3 pixels high at tops 0, 5 and 10 leave 2-pixel gaps, so the icon always covers rows 0
    // to 12 whatever the box height.
    for (int top : { 0, 5, 10 })
        g.fillRect (0, top, width, 3);
}

juce::Font SettingsMenuLAF::getComboBoxFont (juce::ComboBox&)
{
    juce::Font font;
    font.setHeight (13.0f);
    font.setStyleFlags (juce::Font::plain);
    return font;
}

void SettingsMenuLAF::positionComboBoxText (juce::ComboBox&, juce::Label& label)
{
    // The label keeps its text but draws it transparent, so the selected item never shows over the
    // bars.
    label.setColour (juce::Label::textColourId, korv::Colours::transparent);
}

PresetMenuLAF::PresetMenuLAF() : korv::PopupMenuLAF (toolbarMenuMetrics()) {}

juce::Font PresetMenuLAF::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (KVBoldTypeface()).withPointHeight (12.0f);
}

void PresetMenuLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds());
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, Colours::presetName);
    // Takes the font from getComboBoxFont, so the label matches the font reported to any other
    // caller.
    label.setFont (getComboBoxFont (box));
}
} // namespace ferro
