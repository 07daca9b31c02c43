/*
 * Checks the fixed palette values and the embedded Lato fonts. Each palette entry is compared with
 * its expected ARGB value. The typeface accessors are expected to return one shared Regular face
 * and one shared Bold face, while each font function returns a new Font at a set point size.
 * Drawing a capital H through a recording canvas shows that the ink height matches the glyph
 * outline scaled to the font's pixel height.
 */
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

#include <functional>

using namespace dravik::test;

namespace
{
struct PaletteEntry
{
    const char* name;
    juce::Colour colour;
    juce::uint32 expected;
};

// Each entry is compared separately and named on failure, so one wrong colour doesn't hide the
// others.
TEST (Palettes, EveryEntryHasItsValue)
{
    const PaletteEntry entries[] = {
        { "korv background", korv::Colours::background, 0xffffffff },
        { "korv text", korv::Colours::text, 0xff000000 },
        { "korv component_value", korv::Colours::component_value, 0xff000000 },
        { "korv component_fill", korv::Colours::component_fill, 0xffe1e1e1 },
        { "korv alert_background", korv::Colours::alert_background, 0xff202122 },
        { "korv alert_text", korv::Colours::alert_text, 0xff7f8488 },
        { "korv transparent", korv::Colours::transparent, 0x00000000 },
        { "ferro background", ferro::Colours::background, 0xff252526 },
        { "ferro toolbar", ferro::Colours::toolbar, 0xff1b1b1b },
        { "ferro presetName", ferro::Colours::presetName, 0xff1b1b1b },
        { "ferro hilite", ferro::Colours::hilite, 0xffbfa575 },
        { "ferro white", ferro::Colours::white, 0xffffffff },
        { "ferro lightGrey", ferro::Colours::lightGrey, 0x8cffffff },
        { "ferro overlay", ferro::Colours::overlay, 0xbf1b1b1b },
    };

    for (const auto& e : entries)
        EXPECT_EQ (e.colour.getARGB(), e.expected) << e.name;
}

TEST (Typefaces, LoadFromTheEmbeddedLatoFacesOnceEach)
{
    const auto regular = ferro::KVDefaultTypeface();
    const auto bold = ferro::KVBoldTypeface();

    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Lato");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getName(), "Lato");
    EXPECT_EQ (bold->getStyle(), "Bold");

    // Made once and shared, not remade per call.
    EXPECT_EQ (ferro::KVDefaultTypeface().get(), regular.get());
    EXPECT_EQ (ferro::KVBoldTypeface().get(), bold.get());

    // Real outlines, and the two faces differ (bold strokes are wider).
    juce::Path r, b;
    // A lowercase l is used because its stem width alone shows whether the weight is bold.
    regular->getOutlineForGlyph (glyphNumbers (juce::Font (regular), "l").front(), r);
    bold->getOutlineForGlyph (glyphNumbers (juce::Font (bold), "l").front(), b);
    EXPECT_GT (r.getBounds().getHeight(), 0.5f);
    EXPECT_GT (b.getBounds().getWidth(), r.getBounds().getWidth());
}

struct FontCase
{
    const char* name;
    std::function<juce::Font()> make;
    const char* style;
    float points;
};

// The expected sizes are heights in points; only KVFreeLabelFont uses the bold face.
const FontCase fontCases[] = {
    { "KVBigLabelFont", ferro::KVBigLabelFont, "Regular", 14.0f },
    { "KVMeterLabelFont", ferro::KVMeterLabelFont, "Regular", 11.5f },
    { "KVFreeLabelFont", ferro::KVFreeLabelFont, "Bold", 9.5f },
    { "KVSmallLabelFont", ferro::KVSmallLabelFont, "Regular", 9.0f },
    { "KVSmallValueFont", ferro::KVSmallValueFont, "Regular", 8.0f },
};

TEST (EditorFonts, FaceAndPointHeight)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.make();

        EXPECT_EQ (font.getTypefaceName(), "Lato");
        EXPECT_EQ (font.getTypefaceStyle(), c.style);
        EXPECT_EQ (font.isBold(), juce::String (c.style) == "Bold");
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.style);
        // The font keeps its height in points; a factor below 1 means the pixel height is larger
        // (for example 11.5 / 0.8 would give 14.375 px).
        EXPECT_NEAR (font.getHeightInPoints(), c.points, 1.0e-4f);

        // The size is in points: the pixel height is larger by the face's factor.
        const float factor = font.getTypefacePtr()->getHeightToPointsFactor();
        EXPECT_LT (factor, 1.0f);
        EXPECT_NEAR (font.getHeight(), c.points / factor, 1.0e-3f);
        EXPECT_FLOAT_EQ (font.getHorizontalScale(), 1.0f);
        EXPECT_FALSE (font.isUnderlined());
    }
}

TEST (EditorFonts, EachCallReturnsAnIndependentFont)
{
    auto first = ferro::KVMeterLabelFont();
    // Changing the first copy's height and weight must leave the next copy and the shared typeface
    // unchanged.
    first.setHeight (40.0f);
    first.setBold (true);

    const auto second = ferro::KVMeterLabelFont();
    EXPECT_NEAR (second.getHeightInPoints(), 11.5f, 1.0e-4f);
    EXPECT_FALSE (second.isBold());
    EXPECT_EQ (ferro::KVDefaultTypeface()->getStyle(), "Regular");
}

// Drawn text has the height the font asks for: the recorded glyphs carry the font, and the
// ink of a capital matches the face's own outline at that pixel height.
TEST (EditorFonts, CapitalsAreInkedAtTheFontsPixelHeight)
{
    for (const auto& c : fontCases)
    {
        SCOPED_TRACE (c.name);
        const auto font = c.make();

        Canvas canvas (60, 40);
        canvas.g.setColour (juce::Colours::black);
        canvas.g.setFont (font);
        canvas.g.drawSingleLineText ("H", 10, 30);

        const auto glyphs = canvas.context.glyphs();
        ASSERT_EQ (glyphs.size(), 1u);
        EXPECT_NEAR (glyphs[0].font.getHeightInPoints(), c.points, 1.0e-4f);
        EXPECT_EQ (glyphs[0].font.getTypefacePtr()->getName(), "Lato");

        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyphs[0].glyph, outline);
        // The outline is in units of the font height, so its bounds height times the pixel height
        // gives the expected ink in pixels.
        const float expectedInk = outline.getBounds().getHeight() * font.getHeight();

        int top = -1, bottom = -1;

        for (int y = 0; y < canvas.image.getHeight(); ++y)
            for (int x = 0; x < canvas.image.getWidth(); ++x)
                if (canvas.image.getPixelAt (x, y).getAlpha() > 127)
                {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }

        ASSERT_GE (top, 0);
        // The tolerance of 1 px allows for antialiased rows at the top and bottom edges.
        EXPECT_NEAR ((float) (bottom - top + 1), expectedInk, 1.0f);
    }
}
} // namespace
