/*
 * Checks the toolbar's combo-box and button looks by drawing them into a Canvas and inspecting
 * both the draw operations it collects (bounds, colour, path, glyph and font) and the rendered
 * pixels. Each test builds a real JUCE component, attaches the look under test where the look
 * reads component state, calls one drawing method directly and compares the result with expected
 * geometry and colours. Looks attached with setLookAndFeel are detached before they go out of
 * scope. Some cases also save a magnified picture on the toolbar colour as an artefact for viewing
 * by eye.
 */
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/Fonts.h"
#include "lookandfeel/ToolbarButtonLAFs.h"
#include "lookandfeel/ToolbarMenuLAFs.h"

#include <functional>
#include <memory>

using namespace dravik::test;

namespace
{
// ARGB values shared by the tests: the highlight, the toolbar colour (also the backdrop for saved
// artefacts), white, and the colour used for inactive or secondary text.
constexpr juce::uint32 hilite = 0xffbfa575;
constexpr juce::uint32 toolbar = 0xff1b1b1b;
constexpr juce::uint32 white = 0xffffffff;
constexpr juce::uint32 lightGrey = 0x8cffffff;

// Gets the Label that JUCE's ComboBox keeps as its first child, so tests can check the text
// colour, bounds and font the look gives it.
juce::Label& labelOf (juce::ComboBox& box)
{
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    EXPECT_NE (label, nullptr);
    return *label;
}

//==============================================================================
TEST (SettingsMenuLAF, ThreeWhiteBarsAndNoText)
{
    ferro::SettingsMenuLAF laf;
    juce::ComboBox box;
    box.addItemList ({ "Undo", "Redo" }, 1);
    box.setLookAndFeel (&laf);
    // The size is set after the look is attached, so resizing runs the look's label placement for
    // this box; the bounds taken next are the baseline the later check compares with.
    box.setSize (20, 13);
    const auto labelBoundsBefore = labelOf (box).getBounds();

    // The same three bars appear whether the height passed in is 13 or 30: each bar is 3 pixels
    // tall, at y 0, 5 and 10, and spans the full 24-pixel width.
    for (int height : { 13, 30 })
    {
        SCOPED_TRACE (height);
        Canvas canvas (24, height);
        laf.drawComboBox (canvas.g, 24, height, true, 0, 0, 5, 5, box);

        const auto ops = canvas.context.ops;
        ASSERT_EQ (ops.size(), 3u);
        EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, 24, 3 }));
        EXPECT_TRUE (rectNear (ops[1].bounds, { 0, 5, 24, 3 }));
        EXPECT_TRUE (rectNear (ops[2].bounds, { 0, 10, 24, 3 }));

        for (const auto& op : ops)
            EXPECT_EQ (op.colour.getARGB(), white);

        // At x 12, row 1 lies in the first bar, row 3 in the gap between bars and must stay fully
        // transparent, and row 6 lies in the second bar.
        EXPECT_TRUE (pixelIs (canvas.image, 12, 1, white));
        EXPECT_TRUE (pixelIs (canvas.image, 12, 3, 0));
        EXPECT_TRUE (pixelIs (canvas.image, 12, 6, white));
    }

    // Selecting an item shows nothing: the text stays transparent and the label unplaced.
    box.setSelectedId (2, juce::dontSendNotification);
    // Resizing again re-runs the label placement; with an item now selected the label must still
    // have its earlier bounds and a zero text colour.
    box.setSize (20, 13);
    EXPECT_EQ (labelOf (box).findColour (juce::Label::textColourId).getARGB(), 0u);
    EXPECT_EQ (labelOf (box).getBounds(), labelBoundsBefore);

    // The combo font is the default sans-serif, plain, 13 units high, whatever the box holds.
    const auto font = laf.getComboBoxFont (box);
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_EQ (font.getStyleFlags(), juce::Font::plain);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    // Detaching the look before the box and the look are destroyed keeps the box from pointing at
    // a look that no longer exists.
    box.setLookAndFeel (nullptr);
}

// The preset look paints nothing of its own: the label fills the whole 160 x 22 box, is centred,
// uses the toolbar colour and the bold typeface at 12 points, and drawComboBox records no
// operations.
TEST (PresetMenuLAF, CentredBoldNameWithoutABox)
{
    ferro::PresetMenuLAF laf;
    juce::ComboBox box;
    box.addItem ("Default Preset", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setLookAndFeel (&laf);
    box.setSize (160, 22);

    auto& label = labelOf (box);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (0, 0, 160, 22));
    EXPECT_EQ (label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label.findColour (juce::Label::textColourId).getARGB(), toolbar);
    EXPECT_EQ (label.getFont().getTypefacePtr().get(), ferro::KVBoldTypeface().get());
    EXPECT_NEAR (label.getFont().getHeightInPoints(), 12.0f, 1.0e-4f);

    Canvas canvas (160, 22);
    laf.drawComboBox (canvas.g, 160, 22, true, 0, 0, 20, 22, box);
    EXPECT_TRUE (canvas.context.ops.empty());

    box.setLookAndFeel (nullptr);
}

//==============================================================================
// None of the toolbar buttons draws a background, whatever its colour.
TEST (ToolbarButtonLAFs, NoBackgrounds)
{
    // Both arrow directions of NextPresetButtonLAF are included, because each instance is built
    // for one direction.
    std::vector<std::unique_ptr<juce::LookAndFeel>> looks;
    looks.push_back (std::make_unique<ferro::BypassButtonLAF>());
    looks.push_back (std::make_unique<ferro::NextPresetButtonLAF> (0));
    looks.push_back (std::make_unique<ferro::NextPresetButtonLAF> (1));
    looks.push_back (std::make_unique<ferro::ABButtonLAF>());
    looks.push_back (std::make_unique<ferro::CopyButtonLAF>());
    looks.push_back (std::make_unique<ferro::UndoButtonLAF>());

    juce::TextButton button ("x");
    button.setSize (20, 20);
    // Red is both the button's colour and the colour passed in, so any fill the look drew would
    // appear as a recorded operation.
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);

    for (auto& look : looks)
    {
        Canvas canvas (20, 20);
        look->drawButtonBackground (canvas.g, button, juce::Colours::red, true, true);
        EXPECT_TRUE (canvas.context.ops.empty());
    }
}

// One toggle case: the toggle state, the mouse-over and mouse-down flags, and the one fill colour
// expected for the power symbol.
struct BypassCase
{
    bool on, highlighted, down;
    juce::uint32 colour;
};

TEST (BypassButtonLAF, PowerSymbolStretchedAndDimmedWhenBypassed)
{
    ferro::BypassButtonLAF laf;
    // powerPath is kept in unit coordinates (bounds 0..1 within 0.002) and is scaled to the button
    // when drawn, as the 40 x 20 bounds check further down shows.
    const auto unit = laf.powerPath.getBounds();
    EXPECT_TRUE (rectNear (unit, { 0, 0, 1, 1 }, 0.002f));
    EXPECT_TRUE (laf.powerPath.isUsingNonZeroWinding());
    // The bar stands in the gap without touching the ring.
    EXPECT_TRUE (laf.powerPath.contains (0.5f, 0.2f));
    EXPECT_FALSE (laf.powerPath.contains (0.42f, 0.2f));
    EXPECT_TRUE (laf.powerPath.contains (0.5f, 0.96f));  // ring bottom
    EXPECT_FALSE (laf.powerPath.contains (0.5f, 0.7f)); // inside the ring

    // Only the toggle state picks the colour: both "on" cases expect the same value and both "off"
    // cases expect white, with or without highlight and press.
    for (const auto& c : { BypassCase { true, false, false, 0x26ffffff }, BypassCase { true, true, true, 0x26ffffff },
                           BypassCase { false, false, false, white }, BypassCase { false, true, true, white } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.highlighted ? " highlighted" : ""));
        juce::ToggleButton button;
        button.setSize (40, 20);
        button.setToggleState (c.on, juce::dontSendNotification);

        Canvas canvas (40, 20);
        laf.drawToggleButton (canvas.g, button, c.highlighted, c.down);
        const auto ops = canvas.context.ops;
        ASSERT_EQ (ops.size(), 1u);
        EXPECT_EQ (ops[0].colour.getARGB(), c.colour);
        // Bar touching the top, ring touching the bottom, full width.
        EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, 40, 20 }, 0.05f));
        EXPECT_TRUE (pixelIs (canvas.image, 20, 3, c.colour, 6)); // the bar
        EXPECT_TRUE (pixelIs (canvas.image, 20, 13, 0));         // inside the ring

        // Only the plain off state is saved, magnified eight times on the toolbar colour.
        if (! c.on && ! c.highlighted)
            saveArtefact (magnified (onBackground (canvas.image, toolbar), 8), "bypass-off");
    }
}

// An arrow case: the direction given to the look, the mouse-over flag, and one point that must
// fall inside the triangle and one that must fall outside it.
struct ArrowCase
{
    int direction;
    bool highlighted;
    juce::Point<float> inside, outside;
};

TEST (NextPresetButtonLAF, TrianglesPointingTheirWay)
{
    // In a 10 x 13 button direction 0 points left with its apex at x 0, so (1, 6.5) is inside and
    // the corner (1, 1) outside; direction 1 mirrors this on the right.
    const ArrowCase cases[] = {
        { 0, false, { 1.0f, 6.5f }, { 1.0f, 1.0f } },  // apex left at y 6
        { 0, true, { 9.0f, 1.0f }, { 1.0f, 12.0f } },
        { 1, false, { 9.0f, 6.5f }, { 9.0f, 1.0f } }, // apex right
        { 1, true, { 1.0f, 12.0f }, { 9.0f, 12.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.direction) + (c.highlighted ? " highlighted" : ""));
        ferro::NextPresetButtonLAF laf (c.direction);
        juce::TextButton button;
        button.setSize (10, 13);

        Canvas canvas (10, 13);
        laf.drawButtonText (canvas.g, button, c.highlighted, false);
        const auto ops = canvas.context.ops;
        ASSERT_EQ (ops.size(), 1u);
        // Only the highlight flag changes the fill colour; the triangle always spans the whole
        // button.
        EXPECT_EQ (ops[0].colour.getARGB(), c.highlighted ? hilite : toolbar);
        EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, 10, 13 }));
        EXPECT_TRUE (ops[0].path.contains (c.inside));
        EXPECT_FALSE (ops[0].path.contains (c.outside));
    }

    // The apex of an odd-height arrow is at h / 2 truncated.
    ferro::NextPresetButtonLAF left (0);
    juce::TextButton button;
    button.setSize (10, 13);
    Canvas canvas (10, 13);
    left.drawButtonText (canvas.g, button, false, false);
    EXPECT_TRUE (canvas.context.ops.at (0).path.contains (0.3f, 6.0f));
    EXPECT_FALSE (canvas.context.ops.at (0).path.contains (0.3f, 6.9f));

    // Direction 2 draws nothing, even when highlighted and pressed.
    ferro::NextPresetButtonLAF neither (2);
    Canvas nothing (10, 13);
    neither.drawButtonText (nothing.g, button, true, true);
    EXPECT_TRUE (nothing.context.ops.empty());
}

//==============================================================================
TEST (ABButtonLAF, ActiveSideWhiteAndBold)
{
    // Toggle state false makes A active and true makes B active; the active letter is white and
    // bold, while the other letter and the slash use lightGrey and are not bold.
    ferro::ABButtonLAF laf;

    for (bool b : { false, true })
    {
        SCOPED_TRACE (b ? "B active" : "A active");
        juce::ToggleButton button;
        button.setSize (35, 20);
        button.setToggleState (b, juce::dontSendNotification);

        Canvas canvas (35, 20);
        laf.drawToggleButton (canvas.g, button, true, true);
        // glyphs() keeps drawing order, so indices 0, 1 and 2 are taken as A, B and the slash.
        const auto glyphs = canvas.context.glyphs();
        ASSERT_EQ (glyphs.size(), 3u); // "A", "B", "/"

        const auto& a = glyphs[0];
        const auto& bee = glyphs[1];
        const auto& slash = glyphs[2];

        EXPECT_EQ (a.colour.getARGB(), b ? lightGrey : white);
        EXPECT_EQ (bee.colour.getARGB(), b ? white : lightGrey);
        EXPECT_EQ (slash.colour.getARGB(), lightGrey);
        EXPECT_EQ (a.font.isBold(), ! b);
        EXPECT_EQ (bee.font.isBold(), b);
        EXPECT_FALSE (slash.font.isBold());

        for (const auto& g : glyphs)
        {
            EXPECT_EQ (g.font.getTypefaceName(), "Lato");
            EXPECT_FLOAT_EQ (g.font.getHeight(), 13.0f);
        }

        // Centred in their regions: "A" in 0..18, "B" in 18..35, "/" in the whole button.
        const auto centreOf = [] (const DrawOp& op, const juce::String& text) {
            return op.bounds.getX() + op.font.getStringWidthFloat (text) / 2.0f;
        };
        // A glyph's centre is its x plus half its string width: in a 35-pixel button the A region
        // 0..18 centres at 9, the B region 18..35 at 26.5 and the whole button at 17.5, each
        // within 0.6.
        EXPECT_NEAR (centreOf (a, "A"), 9.0f, 0.6f);
        EXPECT_NEAR (centreOf (bee, "B"), 26.5f, 0.6f);
        EXPECT_NEAR (centreOf (slash, "/"), 17.5f, 0.6f);

        if (! b)
            saveArtefact (magnified (onBackground (canvas.image, toolbar), 8), "ab-button");
    }
}

// A text-button case: a trace label, mouse-over, the button's own enabled flag and its parent's
// enabled flag.
struct TextButtonCase
{
    const char* name;
    bool highlighted, enabled, parentEnabled;
};

TEST (CopyAndUndoButtonLAF, TextColoursAndFonts)
{
    ferro::CopyButtonLAF copy;
    ferro::UndoButtonLAF undo;

    const TextButtonCase cases[] = {
        { "plain", false, true, true },
        { "hovered", true, true, true },
        { "disabled", false, false, true },
        { "disabled parent", false, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The parent's enabled flag is set before the button is added; JUCE reports a child of a
        // disabled parent as disabled, which the undo colour check depends on.
        juce::Component parent;
        parent.setEnabled (c.parentEnabled);
        juce::TextButton button ("Copy");
        parent.addAndMakeVisible (button);
        button.setEnabled (c.enabled);
        button.setBounds (0, 0, 40, 16);

        Canvas copied (40, 16);
        copy.drawButtonText (copied.g, button, c.highlighted, false);
        auto glyphs = copied.context.glyphs();
        // "Copy" gives four glyphs; the copy text stays lightGrey at 8 points in the default
        // typeface in all four cases.
        ASSERT_EQ (glyphs.size(), 4u);
        EXPECT_EQ (glyphs[0].colour.getARGB(), lightGrey);
        EXPECT_NEAR (glyphs[0].font.getHeightInPoints(), 8.0f, 1.0e-4f);
        EXPECT_EQ (glyphs[0].font.getTypefacePtr().get(), ferro::KVDefaultTypeface().get());

        Canvas undone (40, 16);
        undo.drawButtonText (undone.g, button, c.highlighted, false);
        glyphs = undone.context.glyphs();
        ASSERT_EQ (glyphs.size(), 4u);
        // Undo text is white only when both the button and its parent are enabled, and lightGrey
        // otherwise; hovering changes neither colour nor its 9-point size.
        EXPECT_EQ (glyphs[0].colour.getARGB(), c.enabled && c.parentEnabled ? white : lightGrey);
        EXPECT_NEAR (glyphs[0].font.getHeightInPoints(), 9.0f, 1.0e-4f);
    }

    // The toolbar's copy texts fit their 36 x 12 button whole, narrowed if need be.
    for (auto text : { "copy to B", "copy to A" })
    {
        // 36 x 12 is the toolbar's copy-button size; the whole text must be drawn at 8 points,
        // narrowed horizontally no further than minimumCopyTextScale.
        juce::TextButton toolbarCopy (text);
        toolbarCopy.setSize (36, 12);
        Canvas small (36, 12);
        copy.drawButtonText (small.g, toolbarCopy, false, false);
        const auto drawn = small.context.glyphs();
        ASSERT_EQ (drawn.size(), 7u) << text; // every letter; the spaces draw no glyph
        EXPECT_NEAR (drawn[0].font.getHeightInPoints(), 8.0f, 1.0e-4f);
        EXPECT_GE (drawn[0].font.getHorizontalScale(), ferro::CopyButtonLAF::minimumCopyTextScale);
    }

    // No ellipsis: a text too wide is cut, not shortened with dots.
    juce::TextButton wide ("Copy everything across now");
    // Thirty pixels is far too narrow for this text, so the look must clip it; no glyph drawn may
    // be the dot glyph.
    wide.setSize (30, 16);
    Canvas canvas (30, 16);
    copy.drawButtonText (canvas.g, wide, false, false);
    // Looks up the glyph number of "." in the default typeface so that the loop below can spot any
    // dots drawn.
    const auto dot = glyphNumbers (juce::Font (ferro::KVDefaultTypeface()), ".").front();

    for (const auto& g : canvas.context.glyphs())
        EXPECT_NE (g.glyph, dot);
}
} // namespace
