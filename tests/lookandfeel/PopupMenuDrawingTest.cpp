/*
 * Checks four menu look-and-feels against one table of expected sizes and fonts, then draws items,
 * section headers and backgrounds into a recording canvas and inspects both the recorded drawing
 * operations and the rendered pixels. menuLooks builds a fresh table on each call, and each test
 * makes its own look-and-feel from an entry's factory, so tests share no state. drawItem passes
 * the whole canvas as the item area and returns every operation recorded on that canvas so far,
 * which is why each case draws into a new Canvas. The last test stacks the settings menu's items
 * into one image and saves it as an artefact.
 */
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Rarad_ComboBoxLAF.h"
#include "lookandfeel/ToolbarMenuLAFs.h"

#include <cmath>
#include <functional>
#include <memory>

using namespace dravik::test;

namespace
{
// Expected colour of a highlighted item's band; it has the same value as separator and as the
// accent colour checked in MembersPerClass.
constexpr juce::uint32 band = 0xffbfa575;
constexpr juce::uint32 separator = 0xffbfa575;

// The four look-and-feels that show menus, with what distinguishes them.
struct MenuLook
{
    const char* name;
    // Factory called once per test, so each test works on an unshared look-and-feel.
    std::function<std::unique_ptr<korv::PopupMenuLAF>()> make;
    float fontHeight;
    int itemHeight;
    // Text the look appends before measuring an item; the expected widths in IdealItemSizes are
    // taken over text plus suffix.
    juce::String suffix;
    // Text whose measured width is the narrowest an item may be.
    juce::String probe;
    // Default-constructed for the first two looks, so their menu fonts must report the default
    // typeface name.
    juce::Font regular; // the measuring faces, before their height is set
    juce::Font bold;
};

std::vector<MenuLook> menuLooks()
{
    // Measuring faces for the two toolbar menus only.
    juce::Font lato (ferro::KVDefaultTypeface());
    juce::Font latoBold (ferro::KVBoldTypeface());
    // Probe for the three 14 px looks; the 10 px combo-box look uses six.
    const auto seventeen = juce::String::repeatedString ("M", 17);

    return {
        { "CustomLookAndFeel", [] { return std::make_unique<CustomLookAndFeel>(); }, 14.0f, 30, "MMMMM", seventeen,
          juce::Font(), juce::Font() },
        { "Rarad_ComboBoxLAF", [] { return std::make_unique<drav::Rarad_ComboBoxLAF>(); }, 10.0f, 16, "MM",
          "MMMMMM", juce::Font(), juce::Font() },
        { "SettingsMenuLAF", [] { return std::make_unique<ferro::SettingsMenuLAF>(); }, 14.0f, 30, "MMMMM",
          seventeen, lato, latoBold },
        { "PresetMenuLAF", [] { return std::make_unique<ferro::PresetMenuLAF>(); }, 14.0f, 30, "MMMMM", seventeen,
          lato, latoBold },
    };
}

// Takes the font by value, so setting the height leaves the caller's font untouched, and rounds
// the width up: 10.2 px gives 11.
int measured (juce::Font font, float height, const juce::String& text)
{
    font.setHeight (height);
    return (int) std::ceil (font.getStringWidthFloat (text));
}

TEST (PopupMenuDrawing, MembersPerClass)
{
    for (const auto& look : menuLooks())
    {
        SCOPED_TRACE (look.name);
        const auto laf = look.make();

        EXPECT_FLOAT_EQ (laf->menuFontHeight, look.fontHeight);
        EXPECT_FLOAT_EQ (laf->menuItemHeight, (float) look.itemHeight);
        // The separator height is the same in every look.
        EXPECT_FLOAT_EQ (laf->menuSeparatorHeight, 1.625f);
        EXPECT_EQ (laf->accentColour.getARGB(), 0xffbfa575u);
        // Only the typeface name is compared, since the measuring fonts have no height set yet.
        EXPECT_EQ (laf->menuFont.getTypefaceName(), look.regular.getTypefaceName());
        EXPECT_EQ (laf->menuBoldFont.getTypefaceStyle(), look.bold.getTypefaceStyle());
    }

    // The toolbar menus draw in the embedded faces at 13 px.
    ferro::SettingsMenuLAF settings;
    // 13 px although menuFontHeight for this look is 14.
    EXPECT_FLOAT_EQ (settings.menuFont.getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (settings.menuBoldFont.getHeight(), 13.0f);
    // Pointer equality shows the menu uses the very typeface objects the font helpers return.
    EXPECT_EQ (settings.menuFont.getTypefacePtr().get(), ferro::KVDefaultTypeface().get());
    EXPECT_EQ (settings.menuBoldFont.getTypefacePtr().get(), ferro::KVBoldTypeface().get());
}

TEST (PopupMenuDrawing, IdealItemSizes)
{
    for (const auto& look : menuLooks())
    {
        SCOPED_TRACE (look.name);
        const auto laf = look.make();
        const auto h = look.fontHeight;
        int w = -1, ht = -1;

        // A separator is four font heights wide and 1 px high: 56 for the 14 px looks, 40 for the
        // 10 px one.
        laf->getIdealPopupMenuItemSize ({}, true, 22, w, ht);
        EXPECT_EQ (w, (int) (h * 4));
        EXPECT_EQ (ht, 1);

        // A short item is as wide as the probe; the standard height passed in does not count.
        for (int standard : { 0, 22, 100 })
        {
            laf->getIdealPopupMenuItemSize ("Undo", false, standard, w, ht);
            // Both expectations hold only if the probe is at least as wide as "Undo" plus suffix,
            // so the probe sets the floor.
            EXPECT_EQ (w, juce::jmax (measured (look.regular, h, "Undo" + look.suffix),
                                      measured (look.regular, h, look.probe)));
            EXPECT_EQ (w, measured (look.regular, h, look.probe));
            // The height comes from the look whatever standard height is passed.
            EXPECT_EQ (ht, look.itemHeight);
        }

        // Empty non-separator text still gets the probe's width.
        laf->getIdealPopupMenuItemSize ({}, false, 22, w, ht);
        EXPECT_EQ (w, measured (look.regular, h, look.probe));

        const juce::String longText ("A rather long preset name for the menu width");
        laf->getIdealPopupMenuItemSize (longText, false, 22, w, ht);
        // Long text outgrows the probe, so the width is the text plus suffix.
        EXPECT_EQ (w, measured (look.regular, h, longText + look.suffix));

        // Bold items are measured with their tag, in the bold measuring font.
        const juce::String boldText ("<b>A rather long bold item for the menu width");
        laf->getIdealPopupMenuItemSize (boldText, false, 22, w, ht);
        // The "<b>" tag itself is part of the measured string.
        EXPECT_EQ (w, measured (look.bold, h, boldText + look.suffix));
    }

    // The toolbar's bold font really is wider than its regular one.
    ferro::SettingsMenuLAF settings;
    int regularWidth = 0, boldWidth = 0, ht = 0;
    // The same words with and without the tag; the tagged one is measured in the bold face.
    settings.getIdealPopupMenuItemSize ("Some long regular item text", false, 0, regularWidth, ht);
    settings.getIdealPopupMenuItemSize ("<b>Some long regular item text", false, 0, boldWidth, ht);
    EXPECT_GT (boldWidth, regularWidth);
}

//==============================================================================
struct ItemCase
{
    const char* name;
    bool separator, active, highlighted, ticked, subMenu;
    juce::String text;
};

// Draws with no icon into an area covering the whole canvas; the returned list also holds anything
// drawn earlier on that canvas.
std::vector<DrawOp> drawItem (korv::PopupMenuLAF& laf, Canvas& canvas, const ItemCase& c,
                              const juce::Colour* textColour = nullptr, const juce::String& shortcut = {})
{
    laf.drawPopupMenuItem (canvas.g, { 0, 0, canvas.image.getWidth(), canvas.image.getHeight() }, c.separator,
                           c.active, c.highlighted, c.ticked, c.subMenu, c.text, shortcut, nullptr, textColour);
    return canvas.context.ops;
}

TEST (PopupMenuDrawing, ItemsInEveryLook)
{
    for (const auto& look : menuLooks())
    {
        SCOPED_TRACE (look.name);
        const auto laf = look.make();
        const int w = 200, h = look.itemHeight;

        {
            SCOPED_TRACE ("separator");
            Canvas canvas (w, h);
            // Highlighted with a sub-menu and text, yet a separator draws a single fill over the
            // whole area.
            const auto ops = drawItem (*laf, canvas, { "", true, true, true, false, true, "Hidden" });
            ASSERT_EQ (ops.size(), 1u);
            EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, (float) w, (float) h }));
            EXPECT_EQ (ops[0].colour.getARGB(), separator);
        }
        {
            SCOPED_TRACE ("highlighted plain item");
            Canvas canvas (w, h);
            const auto ops = drawItem (*laf, canvas, { "", false, true, true, false, false, "Undo" });
            // The band plus one glyph for each of the four letters of "Undo".
            ASSERT_EQ (ops.size(), 5u);
            EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, (float) w, (float) h }));
            EXPECT_EQ (ops[0].colour.getARGB(), band);
            // Highlighting does not change the text colour.
            EXPECT_EQ (ops[1].colour.getARGB(), 0xff000000u);
            EXPECT_FLOAT_EQ (ops[1].font.getHeight(), juce::Font().getHeight()); // the context's font
            // Checks the band reached the pixels, not only the record.
            EXPECT_TRUE (pixelIs (canvas.image, 3, h / 2, band));
        }
        {
            SCOPED_TRACE ("disabled sub-menu item");
            Canvas canvas (w, h);
            // One arrow path plus four glyphs for "Size".
            const auto ops = drawItem (*laf, canvas, { "", false, false, false, false, true, "Size" });
            ASSERT_EQ (ops.size(), 5u);
            EXPECT_EQ (ops[0].kind, DrawOp::Kind::fillPath);
            EXPECT_EQ (ops[0].colour.getARGB(), 0xff000000u); // stays opaque
            const float fh = (float) h;
            // For a 30 px row in 200 px: box at x 177.25, y 11.25, 7.5 px square, a quarter of the
            // row height placed a row height plus 4 px in from the right.
            EXPECT_TRUE (rectNear (ops[0].bounds, { w - fh - 4 + 0.375f * fh, 0.375f * fh, 0.25f * fh, 0.25f * fh }));
            // A point right of the box's centre lies inside the path.
            EXPECT_TRUE (ops[0].path.contains (w - fh - 4 + 0.6f * fh, 0.5f * fh));
            // The disabled text gets its own colour while the arrow above keeps full opacity.
            EXPECT_EQ (ops[1].colour.getARGB(), 0x73000000u);

            // The spaces appended to a sub-menu's text keep it clear of the triangle: a text that
            // just fits a plain item is shortened in a sub-menu item of the same width.
            const juce::String name ("Favourites");
            // Text width rounded up plus 4 px, enough for the whole word in a plain item.
            const int fits = (int) std::ceil (juce::Font().getStringWidthFloat (name)) + 4;
            const auto dot = glyphNumbers (juce::Font(), ".").front();
            Canvas plain (fits, h), sub (fits, h);
            const auto plainOps = drawItem (*laf, plain, { "", false, true, false, false, false, name });
            const auto subOps = drawItem (*laf, sub, { "", false, true, false, false, true, name });
            EXPECT_EQ (glyphNumbers (plain.context.glyphs()), glyphNumbers (juce::Font(), name));
            EXPECT_EQ (sub.context.glyphs().back().glyph, dot);
        }
        {
            SCOPED_TRACE ("bold item");
            Canvas canvas (w, h);
            // Four glyphs for "Save": the tag is stripped and, not highlighted, no band is drawn.
            const auto ops = drawItem (*laf, canvas, { "", false, true, false, false, false, "<b>Save" });
            ASSERT_EQ (ops.size(), 4u);
            EXPECT_TRUE (ops[0].font.isBold());
            // Half the row height (15 for 30, 8 for 16), not menuFontHeight.
            EXPECT_FLOAT_EQ (ops[0].font.getHeight(), h * 0.5f);
            EXPECT_EQ (ops[0].font.getTypefaceName(), laf->menuFont.getTypefaceName());
            // Rebuilds the expected bold font from the look's menu font to compare glyph numbers.
            auto expectedFont = laf->menuFont.withHeight (h * 0.5f);
            expectedFont.setStyleFlags (juce::Font::bold);
            EXPECT_EQ (glyphNumbers (ops), glyphNumbers (expectedFont, "Save"));
        }
        {
            SCOPED_TRACE ("tag alone");
            Canvas canvas (w, h);
            // Highlighted, so the band is still drawn although nothing is left to write.
            const auto ops = drawItem (*laf, canvas, { "", false, true, true, false, false, "<b>" });
            ASSERT_EQ (ops.size(), 1u); // the band, no text
            EXPECT_EQ (ops[0].colour.getARGB(), band);
        }
        {
            SCOPED_TRACE ("tag with a capital B is text");
            Canvas canvas (w, h);
            // The tag is case-sensitive: "<B>" is drawn as text in the context's default font.
            const auto ops = drawItem (*laf, canvas, { "", false, true, false, false, false, "<B>Save" });
            EXPECT_EQ (glyphNumbers (ops), glyphNumbers (juce::Font(), "<B>Save"));
            EXPECT_FALSE (ops[0].font.isBold());
        }
    }
}

// Ticks, shortcuts and per-item colours are not drawn.
TEST (PopupMenuDrawing, TickShortcutAndItemColourChangeNothing)
{
    for (const auto& look : menuLooks())
    {
        SCOPED_TRACE (look.name);
        const auto laf = look.make();
        const auto red = juce::Colours::red;

        Canvas plain (200, look.itemHeight), decorated (200, look.itemHeight);
        const auto a = drawItem (*laf, plain, { "", false, true, true, false, false, "Stereo" });
        // Ticked, given a red text colour and a shortcut, otherwise identical to the plain item.
        const auto b = drawItem (*laf, decorated, { "", false, true, true, true, false, "Stereo" }, &red, "Ctrl+S");

        // Same number of operations, then each one compared field by field.
        ASSERT_EQ (a.size(), b.size());

        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ (a[i].kind, b[i].kind);
            EXPECT_EQ (a[i].colour, b[i].colour);
            EXPECT_EQ (a[i].bounds, b[i].bounds);
            EXPECT_EQ (a[i].glyph, b[i].glyph);
        }
    }
}

TEST (PopupMenuDrawing, LongTextsEndInAnEllipsisHeadersAreCut)
{
    CustomLookAndFeel laf;
    const juce::String longText ("A very long item text that cannot possibly fit");
    const auto dot = glyphNumbers (juce::Font(), ".").front();

    // 80 px is far narrower than the text.
    Canvas item (80, 30);
    const auto itemOps = drawItem (laf, item, { "", false, true, false, false, false, longText });
    ASSERT_GE (itemOps.size(), 3u);
    // Fewer glyphs than characters shows the text was shortened.
    EXPECT_LT (itemOps.size(), (size_t) longText.length());
    EXPECT_EQ (itemOps.back().glyph, dot);

    Canvas header (80, 30);
    // Headers are drawn with the same long text into the same 80 by 30 area.
    laf.drawPopupMenuSectionHeader (header.g, { 0, 0, 80, 30 }, longText);
    const auto headerOps = header.context.glyphs();
    ASSERT_FALSE (headerOps.empty());
    // The header ends without a dot, so it is cut rather than given an ellipsis.
    EXPECT_NE (headerOps.back().glyph, dot);
    // Header text is 0.35 of the row height: 10.5 px for 30.
    EXPECT_FLOAT_EQ (headerOps[0].font.getHeight(), 0.35f * 30.0f);
    EXPECT_EQ (headerOps[0].colour.getARGB(), 0x99000000u);
}

TEST (PopupMenuDrawing, WhiteBackground)
{
    for (const auto& look : menuLooks())
    {
        SCOPED_TRACE (look.name);
        const auto laf = look.make();
        Canvas canvas (50, 40);
        laf->drawPopupMenuBackgroundWithOptions (canvas.g, 50, 40, juce::PopupMenu::Options());
        // A single fill over the whole background.
        ASSERT_EQ (canvas.context.ops.size(), 1u);
        EXPECT_TRUE (rectNear (canvas.context.ops[0].bounds, { 0, 0, 50, 40 }));
        EXPECT_TRUE (pixelIs (canvas.image, 25, 20, 0xffffffff));
    }
}

// The settings menu's items stacked as a menu stacks them, saved as a picture to look at.
TEST (PopupMenuDrawing, RenderedMenuPicture)
{
    ferro::SettingsMenuLAF laf;
    const int w = 220;
    // nullptr marks the separator row.
    const char* items[] = { "Undo", "Redo", nullptr, "<b>Save Preset", "Size", "Disabled" };

    // Five 30 px rows plus a 1 px separator make 151 px; the image starts cleared.
    juce::Image picture (juce::Image::ARGB, w, 30 * 5 + 1, true);
    juce::Graphics g (picture);
    laf.drawPopupMenuBackground (g, picture.getWidth(), picture.getHeight());
    int y = 0;

    for (int i = 0; i < 6; ++i)
    {
        const bool isSeparator = items[i] == nullptr;
        const int h = isSeparator ? 1 : 30;
        // Each row gets the origin moved to its top and the clip cut to its height, so the item
        // draws at 0,0 as in a menu; the scoped state undoes both before the next row.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (0, y);
        g.reduceClipRegion (0, 0, w, h);
        // Only "Disabled" (i 5) is inactive, only "Redo" (i 1) highlighted and only "Size" (i 4)
        // has a sub-menu.
        laf.drawPopupMenuItem (g, { 0, 0, w, h }, isSeparator, i != 5, i == 1, false, i == 4,
                               isSeparator ? juce::String() : juce::String (items[i]), {}, nullptr, nullptr);
        y += h;
    }

    saveArtefact (picture, "settings-menu");
    // Rows run Undo 0-29, Redo 30-59, separator 60, Save Preset 61-90, so y 75 is in an
    // unhighlighted row.
    EXPECT_TRUE (pixelIs (picture, 3, 45, band));         // Redo highlighted
    EXPECT_TRUE (pixelIs (picture, 3, 60, separator));    // the separator row
    EXPECT_TRUE (pixelIs (picture, 3, 75, 0xffffffff));   // white menu
}
} // namespace
