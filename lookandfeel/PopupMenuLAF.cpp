/*
 * Paints popup menus from a fixed set of Metrics copied in at construction, so derived looks
 * differ only in those values. Item drawing and item sizing share the "<b>" rule: the prefix picks
 * the bold font for measuring and the bold style for drawing, and it is stripped before display.
 */
#include "lookandfeel/PopupMenuLAF.h"
#include "lookandfeel/Colours.h"

#include <cmath>

namespace korv
{
PopupMenuLAF::PopupMenuLAF (const Metrics& m)
    : menuFontHeight (m.menuFontHeight),
      menuItemHeight (m.menuItemHeight),
      menuSeparatorHeight (m.menuSeparatorHeight),
      menuFont (m.menuFont),
      menuBoldFont (m.menuBoldFont),
      accentColour (m.accentColour),
      widthSuffix (m.widthSuffix),
      minimumWidthProbe (m.minimumWidthProbe)
{
}

void PopupMenuLAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colours::white);
    g.fillRect (0, 0, width, height);
}

// Menu options are ignored; every menu gets the same white background.
void PopupMenuLAF::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                       const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

void PopupMenuLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                      bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                      const juce::String& itemText, const juce::String&,
                                      const juce::Drawable*, const juce::Colour*)
{
    auto text = itemText;

    // A separator's whole area is filled, so its thickness is the separator height that
    // getIdealPopupMenuItemSize reports.
    if (isSeparator)
    {
        g.setColour (accentColour);
        g.fillRect (area);
        return;
    }

    if (isHighlighted)
    {
        g.setColour (ferro::Colours::hilite);
        g.fillRect (area);
    }

    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    if (hasSubMenu)
    {
        // The spaces keep the centred text clear of the triangle.
        text << juce::String::repeatedString (" ", 9);

        juce::Path triangle;
        // A right-pointing triangle in a unit square, scaled by the row height and shifted to end
        // 4 px from the right. For a 200 × 30 row its points are (184.75, 15), (177.25, 11.25) and
        // (177.25, 18.75).
        triangle.addTriangle (0.625f, 0.5f, 0.375f, 0.375f, 0.375f, 0.625f);

        // The saved state restores the transform before the text is drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (h).translated (w - h - 4.0f, 0.0f));
        g.setColour (juce::Colours::black);
        g.fillPath (triangle);
    }

    // Disabled items are black at 45% alpha.
    g.setColour (juce::Colours::black.withAlpha (isActive ? 1.0f : 0.45f));

    // Bold items get the menu font at half the row height; other items keep the font already set
    // on the context. substring(3) drops the three characters of the prefix.
    if (text.startsWith (boldPrefix))
    {
        auto bold = menuFont;
        bold.setHeight (h * 0.5f);
        bold.setStyleFlags (juce::Font::bold);
        g.setFont (bold);
        text = text.substring (3);
    }

    g.drawText (text, area.toFloat(), juce::Justification::centred, true);
}

void PopupMenuLAF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                               const juce::String& sectionName)
{
    g.setFont (menuFont.withHeight ((float) area.getHeight() * 0.35f));
    // Section headers are 35% of the header height, in black at alpha 0x99.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawText (sectionName, area.toFloat(), juce::Justification::centred, false);
}

void PopupMenuLAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                              int& idealWidth, int& idealHeight)
{
    // Worked for the editor metrics (14, 30, 1.625): a separator asks for 56 × 1, and every other
    // item for a height of 30. The standard item height argument is ignored.
    if (isSeparator)
    {
        idealWidth = (int) (menuFontHeight * 4.0f);
        idealHeight = (int) menuSeparatorHeight;
        return;
    }

    auto font = text.startsWith (boldPrefix) ? menuBoldFont : menuFont;
    font.setHeight (menuFontHeight);

    // An item is as wide as its text plus widthSuffix, rounded up, but never narrower than
    // minimumWidthProbe. The text is measured with its "<b>" prefix still on.
    const auto textWidth = (int) std::ceil (font.getStringWidthFloat (text + widthSuffix));
    const auto minimumWidth = (int) std::ceil (font.getStringWidthFloat (minimumWidthProbe));

    idealWidth = juce::jmax (textWidth, minimumWidth);
    idealHeight = (int) menuItemHeight;
}
} // namespace korv
