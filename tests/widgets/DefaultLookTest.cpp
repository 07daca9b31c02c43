/*
 * Checks the kit's default look and feel: its alert fonts, the colours it registers for menus,
 * alert windows and text buttons, and how it draws rotary knobs and combo boxes. Drawing is
 * checked by painting into an ARGB image and reading single pixels.
 */
#include "WidgetFixture.h"

#include "lookandfeel/Colours.h"
#include "widgets/Vossel_DefaultLAF.h"

using namespace dravik::test;

namespace
{
TEST (DefaultLook, AlertFontsNameBoldLatoWithoutTheEmbeddedFace)
{
    const auto title = korv::Vossel_AlertTitleFont();
    const auto message = korv::Vossel_AlertMessageFont();

    // Only the face name and style are compared, not the typeface object behind them.
    EXPECT_EQ (title.getTypefaceName(), "Lato");
    EXPECT_EQ (title.getTypefaceStyle(), "Bold");
    EXPECT_TRUE (title.isBold());
    EXPECT_FLOAT_EQ (title.getHeight(), 23.0f);
    EXPECT_FLOAT_EQ (message.getHeight(), 16.0f);
    EXPECT_TRUE (title.withHeight (16.0f) == message); // they differ only in height

    korv::Vossel_DefaultLAF laf;
    // The look hands out fonts equal to the free functions, so both sources stay in step.
    EXPECT_TRUE (laf.getAlertWindowTitleFont() == title);
    EXPECT_TRUE (laf.getAlertWindowMessageFont() == message);
}

TEST (DefaultLook, SetsTheKitsMenuAlertAndButtonColours)
{
    korv::Vossel_DefaultLAF laf;
    // Each pair holds a colour id and the colour the look must return for it; the pressed text
    // button uses a fixed literal, and the others use kit colours.
    const std::pair<int, juce::Colour> table[] = {
        { juce::PopupMenu::backgroundColourId, korv::Colours::background },
        { juce::PopupMenu::textColourId, korv::Colours::text },
        { juce::PopupMenu::headerTextColourId, korv::Colours::text },
        { juce::PopupMenu::highlightedBackgroundColourId, korv::Colours::component_fill },
        { juce::PopupMenu::highlightedTextColourId, korv::Colours::text },
        { juce::AlertWindow::backgroundColourId, korv::Colours::alert_background },
        { juce::AlertWindow::textColourId, korv::Colours::alert_text },
        { juce::AlertWindow::outlineColourId, korv::Colours::alert_text },
        { juce::TextButton::buttonColourId, korv::Colours::alert_background },
        { juce::TextButton::buttonOnColourId, juce::Colour (0xff808080) },
        { juce::TextButton::textColourOnId, korv::Colours::alert_text },
        { juce::TextButton::textColourOffId, korv::Colours::alert_text },
    };

    for (const auto& [id, colour] : table)
        EXPECT_EQ (laf.findColour (id), colour) << std::hex << id;
}

TEST (DefaultLook, DrawsAThinKnobOnlyWithAValueArcWhenEnabled)
{
    korv::Vossel_DefaultLAF laf;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 100);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::red);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
    // A transparent thumb keeps any thumb marker from covering the probed pixel.
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);

    const auto draw = [&] {
        juce::Image image (juce::Image::ARGB, 100, 100, true);
        juce::Graphics g (image);
        // With the slider at 1.0 the value arc spans the whole track from -halfPi to halfPi; JUCE
        // measures angles clockwise from twelve o'clock, so the arc starts at nine o'clock, the
        // left middle.
        laf.drawRotarySlider (g, 0, 0, 100, 100, 1.0f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi, slider);
        return image;
    };

    // At 4% across and half way down lies the start of the arc: when enabled, the fill colour
    // covers the outline track there.
    EXPECT_TRUE (pixelIs (draw(), 0.04f, 0.5f, juce::Colours::blue));
    slider.setEnabled (false);
    // When disabled, the value arc is left out and the red outline shows.
    EXPECT_TRUE (pixelIs (draw(), 0.04f, 0.5f, juce::Colours::red));

    juce::ComboBox box;
    box.setSize (100, 25);
    juce::Image image (juce::Image::ARGB, 100, 25, true);
    {
        juce::Graphics g (image);
        // The box keeps its default colours, so the arrow and outline are drawn in whatever the
        // look supplies.
        laf.drawComboBox (g, 100, 25, false, 0, 0, 0, 0, box);
    }
    EXPECT_EQ (image.getPixelAt (50, 12).getAlpha(), 0);                   // no fill
    EXPECT_GT (image.getPixelAt (88, 11).getAlpha(), 100);                 // the arrow
    EXPECT_GT (image.getPixelAt (50, 0).getAlpha(), 0);                    // the thin outline
    // Same 13 px font as the combo box look.
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (box).getHeight(), 13.0f);
}
} // namespace
