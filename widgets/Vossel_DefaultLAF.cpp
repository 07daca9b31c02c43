/*
 * The kit's default look. It sets colours for popup menus, alert windows and text buttons, and
 * builds alert texts in the embedded display face. Combo boxes and knobs are drawn by the shared
 * kit functions, so components left on this look draw like the kit's own widgets.
 */
#include "widgets/Vossel_DefaultLAF.h"

#include "lookandfeel/Colours.h"
#include "widgets/Vossel_ComboBox.h"
#include "widgets/Vossel_SliderLAF.h"

#include "DravikData.h"

namespace korv
{
namespace
{
juce::Font alertFont (float height)
{
    // The display face stands in as Lato Light. Making the font bold lets go of the embedded face
    // and keeps its family name: text is drawn by looking up "Lato" in bold.
    auto face = juce::Typeface::createSystemTypefaceFor (DravikData::LatoLight_ttf,
                                                         (size_t) DravikData::LatoLight_ttfSize);
    // The face is turned into a font and sized before the bold flag is applied.
    juce::Font font (face);
    font.setHeight (height);
    font.setStyleFlags (juce::Font::bold);
    return font;
}
} // namespace

juce::Font Vossel_AlertTitleFont() { return alertFont (23.0f); }
juce::Font Vossel_AlertMessageFont() { return alertFont (16.0f); }

Vossel_DefaultLAF::Vossel_DefaultLAF()
{
    // Popup menus take the kit's background and text colours, with component_fill behind the
    // highlighted item.
    setColour (juce::PopupMenu::backgroundColourId, korv::Colours::background);
    setColour (juce::PopupMenu::textColourId, korv::Colours::text);
    setColour (juce::PopupMenu::headerTextColourId, korv::Colours::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, korv::Colours::component_fill);
    setColour (juce::PopupMenu::highlightedTextColourId, korv::Colours::text);
    // Alert windows and the text buttons in them share alert_background and alert_text, except
    // that a pressed button fills with a fixed colour.
    setColour (juce::AlertWindow::backgroundColourId, korv::Colours::alert_background);
    setColour (juce::AlertWindow::textColourId, korv::Colours::alert_text);
    setColour (juce::AlertWindow::outlineColourId, korv::Colours::alert_text);
    setColour (juce::TextButton::buttonColourId, korv::Colours::alert_background);
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff808080u));
    setColour (juce::TextButton::textColourOnId, korv::Colours::alert_text);
    setColour (juce::TextButton::textColourOffId, korv::Colours::alert_text);
}

juce::Font Vossel_DefaultLAF::getAlertWindowTitleFont() { return Vossel_AlertTitleFont(); }
juce::Font Vossel_DefaultLAF::getAlertWindowMessageFont() { return Vossel_AlertMessageFont(); }

void Vossel_DefaultLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox& box)
{
    // The same outline and arrow as Vossel_ComboBoxLAF, through the shared function.
    drawKitComboBox (g, width, height, box);
}

// The same plain 13 font as the combo look, so labels placed by positionComboBoxText match in both
// looks.
juce::Font Vossel_DefaultLAF::getComboBoxFont (juce::ComboBox&) { return juce::Font (13.0f, juce::Font::plain); }

void Vossel_DefaultLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    positionKitComboBoxText (box, label, getComboBoxFont (box));
}

void Vossel_DefaultLAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The knob is drawn by the thin-arc function from the slider look, with every argument passed
    // on unchanged.
    drawThinRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, slider);
}
} // namespace korv
