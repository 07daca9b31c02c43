#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// The one popup-menu drawing of the plug-in: a white menu, black centred item text, a full-width
// highlight band, one-pixel separators in the accent colour, a black triangle for sub-menus and
// a fixed item height. Items whose text starts with "<b>" are drawn bold without the tag.
// Ticks, shortcut texts, icons and per-item colours are never drawn.
// Every look-and-feel that shows menus derives from this and only chooses the values below.
class PopupMenuLAF : public juce::LookAndFeel_V4
{
public:
    struct Metrics
    {
        float menuFontHeight;
        float menuItemHeight;
        float menuSeparatorHeight;
        juce::Font menuFont;
        juce::Font menuBoldFont;
        juce::Colour accentColour;
        juce::String widthSuffix;       // appended to an item's text when it is measured
        juce::String minimumWidthProbe; // no item is narrower than this text
    };

    explicit PopupMenuLAF (const Metrics& metrics);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    const float menuFontHeight;      // items are measured in this height; a separator is 4x as wide
    const float menuItemHeight;      // whole pixels after truncation
    const float menuSeparatorHeight; // whole pixels after truncation
    const juce::Font menuFont;
    const juce::Font menuBoldFont;
    const juce::Colour accentColour; // separators

    static constexpr const char* boldPrefix = "<b>";

private:
    const juce::String widthSuffix;
    const juce::String minimumWidthProbe;
};
} // namespace korv
