/*
 * Declares the editor look: a PopupMenuLAF whose menu values are fixed by the constructor, plus
 * overrides for buttons, toggles, alerts, text editors, combo boxes, linear sliders, tooltips and
 * table headers. Its colours are const public members, set at construction and read by the
 * overrides alongside the base's menu members.
 */
#pragma once

#include "lookandfeel/PopupMenuLAF.h"
#include "lookandfeel/Colours.h"

// The plug-in-wide look: dark surfaces, an accent for outlines and arrows, white text.
// The editor shell installs it as the default look-and-feel; dialogs get their own instance
// and read the public members below while painting.
class CustomLookAndFeel : public korv::PopupMenuLAF
{
public:
    // Hands the fixed menu metrics to the base and sets the combo box text colour.
    CustomLookAndFeel();
    ~CustomLookAndFeel() override = default;

    const float buttonCornerSize = 3.0f; // half of it is a text button's outline thickness
    // menuFontHeight, menuItemHeight, menuSeparatorHeight, menuFont, menuBoldFont and
    // accentColour come from the menu drawing.
    const juce::Colour backgroundColour { ferro::Colours::background };
    // Used as the fill for text editors and tooltips, and as the text colour of the first alert
    // button.
    const juce::Colour panelColour { ferro::Colours::toolbar };
    const juce::Colour textColour { 0xffdbdbdbu };

    // The passed colour and the highlight flag are ignored; only the toggled or pressed state
    // picks the look.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isHighlighted, bool isDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    // Pairs with drawAlertBox: windows made here show no buttons of their own, so that method must
    // paint them.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowFont() override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // Draws only the accent arrow near the right edge; the button geometry arguments are ignored.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;
    // Left empty, so the track comes only from the fader drawing in drawLinearSlider.
    void drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                     juce::Slider::SliderStyle, juce::Slider&) override {}

    // Places the tip beside the mouse and keeps it within parentArea.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // Left empty: header columns draw their own text and underline with nothing behind them.
    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override {}
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;
};
