/*
 * Checks CustomLookAndFeel and OutputFaderLAF by drawing through a recording canvas, then checking
 * both the recorded draw operations (shapes and glyphs with their bounds, colours and fonts) and
 * pixels of the rendered image. The fixture installs one CustomLookAndFeel as the default look
 * before each test, so default fonts and component colours resolve through it, and removes it
 * afterwards. Each test builds a real JUCE component, calls one look method directly with chosen
 * sizes and flags, and compares the result with hand-worked geometry. The tooltip tests also trace
 * where getTooltipBounds places the rectangle relative to the mouse and clamps it inside the given
 * area.
 */
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/OutputFaderLAF.h"

using namespace dravik::test;

namespace
{
// ARGB values the look is expected to use: the accent for outlines and highlighted text, the panel
// for filled bodies, and the window for backgrounds.
constexpr juce::uint32 accent = 0xffbfa575;
constexpr juce::uint32 panel = 0xff1b1b1b;
constexpr juce::uint32 window = 0xff252526;

// Installed as the editor installs it: the default look, drawing default fonts in Lato Regular.
class CustomLookTest : public ::testing::Test
{
protected:
    // The typeface is set before the look is made the default, so that any juce::Font() built in a
    // test already resolves to it.
    void SetUp() override
    {
        laf.setDefaultSansSerifTypeface (ferro::KVDefaultTypeface());
        juce::LookAndFeel::setDefaultLookAndFeel (&laf);
    }

    // The default is cleared here because the fixture member laf is destroyed after TearDown, and
    // a default look still pointing at it would dangle.
    void TearDown() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    // One instance per test, because gtest builds a new fixture for each TEST_F.
    CustomLookAndFeel laf;
};

TEST_F (CustomLookTest, PublicMembersAndComboTextColour)
{
    EXPECT_FLOAT_EQ (laf.buttonCornerSize, 3.0f);
    EXPECT_FLOAT_EQ (laf.menuFontHeight, 14.0f);
    EXPECT_FLOAT_EQ (laf.menuItemHeight, 30.0f);
    EXPECT_FLOAT_EQ (laf.menuSeparatorHeight, 1.625f);
    EXPECT_EQ (laf.menuFont, juce::Font());
    EXPECT_EQ (laf.menuBoldFont, juce::Font());
    EXPECT_EQ (laf.accentColour.getARGB(), accent);
    EXPECT_EQ (laf.backgroundColour.getARGB(), window);
    EXPECT_EQ (laf.panelColour.getARGB(), panel);
    EXPECT_EQ (laf.textColour.getARGB(), 0xffdbdbdbu);
    // The combo text colour is the accent, not textColour; ComboBoxArrowAndLabel relies on this
    // for the label's colour.
    EXPECT_EQ (laf.findColour (juce::ComboBox::textColourId).getARGB(), accent);

    // A default font drawn under this look is Lato Regular.
    EXPECT_EQ (juce::Font().getTypefacePtr()->getName(), "Lato");
    EXPECT_EQ (juce::Font().getTypefacePtr()->getStyle(), "Regular");
}

//==============================================================================
struct TextButtonCase
{
    const char* name;
    bool toggled;
    bool down;
};

// The body and outline colours come from the button's TextEditor background and highlight ids; the
// red passed to drawButtonBackground is never expected in any shape or pixel.
TEST_F (CustomLookTest, TextButtonBodyOutlineAndText)
{
    const juce::uint32 bodyColour = 0xff203040, highlight = 0xffd0c0b0;

    // One case per state: plain, toggled on, and held down. Toggled and down should draw the same
    // way.
    for (const auto& c : { TextButtonCase { "off", false, false }, TextButtonCase { "toggled", true, false },
                           TextButtonCase { "pressed", false, true } })
    {
        SCOPED_TRACE (c.name);
        juce::TextButton button ("Save");
        button.setSize (80, 24);
        button.setColour (juce::TextEditor::backgroundColourId, juce::Colour (bodyColour));
        button.setColour (juce::TextEditor::highlightColourId, juce::Colour (highlight));
        button.setToggleState (c.toggled, juce::dontSendNotification);

        Canvas canvas (80, 24);
        laf.drawButtonBackground (canvas.g, button, juce::Colours::red, true, c.down);
        laf.drawButtonText (canvas.g, button, true, c.down);

        // Either state swaps the colours: the body is filled with the highlight and the text is
        // drawn in the body colour, with no outline.
        const bool on = c.toggled || c.down;
        const auto shapes = canvas.context.shapes();
        ASSERT_EQ (shapes.size(), on ? 1u : 2u);

        EXPECT_TRUE (rectNear (shapes[0].bounds, { 0, 0, 80, 24 }));
        EXPECT_EQ (shapes[0].colour.getARGB(), on ? highlight : bodyColour);
        // Pixel (5, 20) lies inside the body and clear of the outline stroke and the text, so it
        // shows the fill colour only.
        EXPECT_TRUE (pixelIs (canvas.image, 5, 20, on ? highlight : bodyColour));

        if (! on)
        {
            // (1, 1, 78, 22) stroked 1.5 thick: the path reaches 0.75 beyond it.
            EXPECT_TRUE (rectNear (shapes[1].bounds, { 0.25f, 0.25f, 79.5f, 23.5f }, 0.05f));
            EXPECT_EQ (shapes[1].colour.getARGB(), highlight);
        }

        const auto glyphs = canvas.context.glyphs();
        // Four glyphs, one for each letter of "Save".
        ASSERT_EQ (glyphs.size(), 4u);
        EXPECT_EQ (glyphs[0].colour.getARGB(), on ? bodyColour : highlight);
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 14.0f);
    }
}

//==============================================================================
TEST_F (CustomLookTest, ToggleButtonBoxTickAndLabel)
{
    for (bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        juce::ToggleButton button ("Link");
        button.setSize (100, 20);
        button.setToggleState (on, juce::dontSendNotification);

        Canvas canvas (100, 20);
        laf.drawToggleButton (canvas.g, button, true, true);

        const auto shapes = canvas.context.shapes();
        // Off draws the box and its rounded outline; on adds the tick as a third shape.
        ASSERT_EQ (shapes.size(), on ? 3u : 2u);

        // The box outline, 2 px thick, then the rounded outline (corner 1.6, 0.8 thick).
        EXPECT_EQ (shapes[0].kind, DrawOp::Kind::fillRectList);
        EXPECT_TRUE (rectNear (shapes[0].bounds, { 2, 2, 16, 16 }));
        EXPECT_TRUE (rectNear (shapes[1].bounds, { 1.6f, 1.6f, 16.8f, 16.8f }, 0.05f));

        for (const auto& s : shapes)
            EXPECT_EQ (s.colour.getARGB(), 0xffffffffu);

        if (on)
        {
            // (5, 10) -> (9, 15) -> (15, 5), 2.08 px thick.
            const auto& tick = shapes[2];
            EXPECT_TRUE (tick.path.contains (5.5f, 10.5f));
            EXPECT_TRUE (tick.path.contains (9.0f, 14.5f));
            EXPECT_TRUE (tick.path.contains (14.5f, 6.0f));
            EXPECT_FALSE (tick.path.contains (12.0f, 14.0f));
            EXPECT_NEAR (tick.bounds.getBottom(), 15.0f + 1.5f, 0.6f);
            EXPECT_TRUE (pixelIs (canvas.image, 7, 12, 0xffffffff, 40));
        }

        // The centre of the box is transparent when off, within a tolerance of 3; when on, the
        // tolerance is widened to 255, so only a loose check is made where the tick's antialiased
        // edge may pass.
        EXPECT_TRUE (pixelIs (canvas.image, 10, 10, on ? 0xffffffff : 0x00000000, on ? 255 : 3));

        const auto glyphs = canvas.context.glyphs();
        ASSERT_EQ (glyphs.size(), 4u);
        // The label font is 18 px high for a 20 px button.
        EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 18.0f);
        EXPECT_NEAR (glyphs[0].bounds.getX(), 24.0f, 0.01f); // left-aligned at s + gap
        EXPECT_EQ (glyphs[0].colour.getARGB(), 0xffffffffu);
    }

    // A square toggle leaves its label no room.
    juce::ToggleButton square ("Link");
    // With the width equal to the height, the box takes all of the width and no label text is
    // drawn.
    square.setSize (20, 20);
    Canvas canvas (20, 20);
    laf.drawToggleButton (canvas.g, square, false, false);
    EXPECT_TRUE (canvas.context.glyphs().empty());
}

//==============================================================================
TEST_F (CustomLookTest, ComboBoxArrowAndLabel)
{
    juce::ComboBox box;
    box.addItem ("Stereo", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setSize (100, 20);

    // The ComboBox's first child is expected to be its Label; the assertion stops the test before
    // a null pointer is dereferenced.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // For a 100 x 20 box the label covers (1, 1, 85, 18): inset by 1 on every side, with the right
    // part left for the arrow.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 85, 18));
    EXPECT_EQ (label->getJustificationType().getFlags(), juce::Justification::right);
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 13.0f);
    EXPECT_FALSE (label->getFont().isBold());
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), accent);

    Canvas canvas (100, 20);
    // The box isn't pressed and the button-area arguments are zero, so only the arrow is expected.
    laf.drawComboBox (canvas.g, 100, 20, false, 0, 0, 0, 0, box);
    const auto shapes = canvas.context.shapes();
    ASSERT_EQ (shapes.size(), 1u); // no body, no outline
    EXPECT_TRUE (rectNear (shapes[0].bounds, { 82, 9, 8, 6 }));
    EXPECT_TRUE (shapes[0].path.contains (86.0f, 14.0f));
    EXPECT_FALSE (shapes[0].path.contains (83.0f, 14.0f)); // pointing down
    EXPECT_EQ (shapes[0].colour.getARGB(), accent);

    // A taller box: r = round(0.666 * 30) = 20, cx = 90 + 10, cy = 15.
    box.setSize (120, 30);
    // The label follows a resize: the width grows with the box (95 = 120 - 25) and the font height
    // goes from 13 to 20.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 95, 28));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 20.0f);
    Canvas tall (120, 30);
    laf.drawComboBox (tall.g, 120, 30, true, 0, 0, 0, 0, box);
    EXPECT_TRUE (rectNear (tall.context.shapes().at (0).bounds, { 96, 14, 8, 6 }));
}

//==============================================================================
struct FaderCase
{
    // The slider value, in the range 0 to 1.
    double value;
    // The bar runs from the value's position down to the bottom of the track.
    juce::Rectangle<float> bar; // empty when there is none
    // Worked from thumbTop = (1 - value) * (200 - th), with th = 30 / 2.25 ≈ 13.33: 0.5 gives
    // 93.33, 0 gives 186.67 and 1 gives 0.
    float thumbTop;
};

// The fader drawing, shared with the gain faders' own look.
void checkFader (juce::LookAndFeel& look, const FaderCase& c, const char* name)
{
    // Distinct colours for the track, thumb and background ids, so each shape can be matched to
    // the id it was drawn with.
    const juce::uint32 track = 0xff303030, thumb = 0xffc08040, body = 0xff101010;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 1.0);
    slider.setValue (c.value, juce::dontSendNotification);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (track));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (thumb));
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (body));

    Canvas canvas (30, 200);
    // Both looks draw the whole fader in drawLinearSlider, so the separate background call must
    // record nothing.
    look.drawLinearSliderBackground (canvas.g, 0, 0, 30, 200, 0, 0, 0, juce::Slider::LinearVertical, slider);
    EXPECT_TRUE (canvas.context.ops.empty()) << name;

    // x, y and the positions are ignored: only the size and the slider's value count.
    look.drawLinearSlider (canvas.g, 7, 9, 30, 200, 123.0f, 0, 0, juce::Slider::LinearVertical, slider);
    const auto ops = canvas.context.shapes();
    ASSERT_EQ (ops.size(), 4u) << name;

    // The track is 6 px wide and centred in the 30 px width (12 to 18), and runs the full 200 px
    // height.
    EXPECT_TRUE (rectNear (ops[0].bounds, { 12, 0, 6, 200 })) << name;
    EXPECT_EQ (ops[0].colour.getARGB(), track);
    EXPECT_TRUE (rectNear (ops[1].bounds, c.bar)) << name;
    EXPECT_EQ (ops[1].colour.getARGB(), thumb);

    // The thumb height is the fader width divided by 2.25.
    const float th = 30.0f / 2.25f;
    EXPECT_TRUE (rectNear (ops[2].bounds, { 0, c.thumbTop, 30, th }, 0.01f)) << name;
    EXPECT_EQ (ops[2].colour.getARGB(), body);
    // Inset by 1, 2 px thick: the stroke reaches back to the thumb's own bounds.
    EXPECT_TRUE (rectNear (ops[3].bounds, { 0, c.thumbTop, 30, th }, 0.05f)) << name;
    EXPECT_EQ (ops[3].colour.getARGB(), thumb);

    // Pixel checks are made at the midpoint only: y 20 lies above the bar, y 180 inside it, y 100
    // inside the thumb, and x 5 at y 20 lies outside the track.
    if (c.value == 0.5)
    {
        EXPECT_TRUE (pixelIs (canvas.image, 15, 20, track));
        EXPECT_TRUE (pixelIs (canvas.image, 15, 180, thumb));
        EXPECT_TRUE (pixelIs (canvas.image, 15, 100, body));
        EXPECT_TRUE (pixelIs (canvas.image, 1, 100, thumb, 40)); // outline from x 0 to 2
        EXPECT_TRUE (pixelIs (canvas.image, 5, 20, 0x00000000));
        saveArtefact (magnified (canvas.image, 3), "fader-0.5");
    }
}

TEST_F (CustomLookTest, FaderTrackBarAndThumb)
{
    ferro::OutputFaderLAF faderLook;
    // The three cases cover the middle and both ends of the range, including an empty bar at the
    // bottom for value 0.
    const FaderCase cases[] = {
        { 0.5, { 12, 100, 6, 100 }, 93.3333f },
        { 0.0, { 12, 200, 6, 0 }, 200.0f - 30.0f / 2.25f },
        { 1.0, { 12, 0, 6, 200 }, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Both looks are run through the same expectations because they should draw the fader
        // identically.
        checkFader (laf, c, "plug-in look");
        checkFader (faderLook, c, "gain fader look");
    }
}

//==============================================================================
TEST_F (CustomLookTest, TooltipBoundsSitAboveTheMouse)
{
    const juce::Rectangle<int> screen (0, 0, 1920, 1080);
    const juce::String tip ("Input gain");
    // The tip width is the string's width at 11 px plus three "M"s of padding, rounded up; the
    // height is always 14.
    const int width = (int) std::ceil (juce::Font (11.0f).getStringWidthFloat (tip + "MMM"));

    const auto left = laf.getTooltipBounds (tip, { 500, 300 }, screen);
    // Left of the area's centre (960), the tip starts 20 px right of the mouse; its top is 31 px
    // above the mouse (300 - 31 = 269).
    EXPECT_EQ (left, juce::Rectangle<int> (520, 269, width, 14));

    const auto right = laf.getTooltipBounds (tip, { 1500, 300 }, screen);
    // Right of the centre, the tip's right edge sits at the mouse's x.
    EXPECT_EQ (right, juce::Rectangle<int> (1500 - width, 269, width, 14));

    // The centre counts from the area's own left edge.
    const auto offset = laf.getTooltipBounds (tip, { 1500, 300 }, { 1000, 0, 1920, 1080 });
    // Here the centre is 1000 + 960 = 1960, so x 1500 counts as the left half and the tip starts
    // at 1500 + 20.
    EXPECT_EQ (offset.getX(), 1520);
}

TEST_F (CustomLookTest, TooltipBoundsThatWouldLeaveTheAreaAreMovedInside)
{
    // The 200 and 300 px bounds let each case below cross exactly the edge it is named for in a
    // 383 px wide area.
    const juce::String tip ("Sets the punchiness of the punch effect");
    const int w = (int) std::ceil (juce::Font (11.0f).getStringWidthFloat (tip + "MMM"));
    // The cases below need a tip wider than 200 px that still fits the panel beside the mouse.
    ASSERT_GT (w, 200);
    ASSERT_LT (w, 300);

    using R = juce::Rectangle<int>;
    const R panelArea (0, 0, 383, 444);
    const R offsetArea (100, 50, 383, 444);

    struct Case
    {
        const char* name;
        juce::Point<int> mouse;
        R area;
        R expected;
    };

    // For panelArea the centre is 191.5. At mouse x 200 the tip goes left (200 - w < 0) and is
    // clamped to 0; at x 190 it goes right (210 + w > 383) and is clamped to 383 - w. At y 10 the
    // top is -21, clamped to 0; at y 470 it is 439, moved to 444 - 14 = 430.
    const Case cases[] = {
        // Rectangles that fit stay where they are put: above the mouse, beside it.
        { "fits, left half", { 60, 200 }, panelArea, R (80, 169, w, 14) },
        { "fits, right half", { 380, 200 }, panelArea, R (380 - w, 169, w, 14) },
        { "fits exactly at the top", { 60, 31 }, panelArea, R (80, 0, w, 14) },
        { "fits exactly at the right", { 363 - w, 200 }, panelArea, R (383 - w, 169, w, 14) },
        // Each edge the rectangle would cross.
        { "past the left edge", { 200, 150 }, panelArea, R (0, 119, w, 14) },
        { "past the right edge", { 190, 150 }, panelArea, R (383 - w, 119, w, 14) },
        { "past the top edge", { 60, 10 }, panelArea, R (80, 0, w, 14) },
        { "past the bottom edge", { 60, 470 }, panelArea, R (80, 430, w, 14) },
        { "past two edges", { 190, 5 }, panelArea, R (383 - w, 0, w, 14) },
        { "screen corner", { 1915, 10 }, R (0, 0, 1920, 1080), R (1915 - w, 0, w, 14) },
        // The area's own origin counts.
        { "offset area, left", { 300, 100 }, offsetArea, R (100, 69, w, 14) },
        { "offset area, top", { 150, 60 }, offsetArea, R (170, 50, w, 14) },
        // Too big for the area: held at its left and top edges.
        { "wider than the area", { 50, 200 }, R (0, 0, 100, 444), R (0, 169, w, 14) },
        { "taller than the area", { 60, 30 }, R (0, 20, 383, 10), R (80, 20, w, 14) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto bounds = laf.getTooltipBounds (tip, c.mouse, c.area);
        EXPECT_EQ (bounds, c.expected);
        // Containment is checked only where the tip can fit; the last two cases are held at the
        // left or top edge and extend past the area.
        if (c.expected.getWidth() <= c.area.getWidth() && c.expected.getHeight() <= c.area.getHeight())
        {
            EXPECT_TRUE (c.area.contains (bounds)) << bounds.toString();
        }
    }
}

TEST_F (CustomLookTest, TooltipDrawing)
{
    Canvas canvas (120, 14);
    laf.drawTooltip (canvas.g, "Output gain", 120, 14);

    // Points near both ends at mid-height are inside the panel fill, away from the outline and the
    // text.
    EXPECT_TRUE (pixelIs (canvas.image, 3, 7, panel));
    EXPECT_TRUE (pixelIs (canvas.image, 116, 7, panel));

    const auto shapes = canvas.context.shapes();
    ASSERT_EQ (shapes.size(), 2u);
    // The second shape is the accent outline around the full tooltip, recorded as a rectangle
    // list, not as a path.
    EXPECT_EQ (shapes[1].kind, DrawOp::Kind::fillRectList);
    EXPECT_TRUE (rectNear (shapes[1].bounds, { 0, 0, 120, 14 }));
    EXPECT_EQ (shapes[1].colour.getARGB(), accent);

    const auto glyphs = canvas.context.glyphs();
    ASSERT_EQ (glyphs.size(), 10u); // the space draws no glyph
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 11.0f);
    EXPECT_EQ (glyphs[0].font.getTypefacePtr()->getName(), "Lato");
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xffffffffu);
    saveArtefact (magnified (canvas.image, 4), "tooltip");
}

//==============================================================================
TEST_F (CustomLookTest, TableHeaderColumn)
{
    juce::TableHeaderComponent header;
    Canvas canvas (100, 24);
    laf.drawTableHeaderBackground (canvas.g, header);
    // The header background draws nothing; each column draws its own underline.
    EXPECT_TRUE (canvas.context.ops.empty());

    laf.drawTableHeaderColumn (canvas.g, header, "Name", 1, 100, 24, true, true, 0);
    const auto shapes = canvas.context.shapes();
    // The column is sorted and the mouse is over it, yet only the 1 px accent line along its
    // bottom edge is expected.
    ASSERT_EQ (shapes.size(), 1u); // no hover shade, no sort arrow
    EXPECT_TRUE (rectNear (shapes[0].bounds, { 0, 23, 100, 1 }));
    EXPECT_EQ (shapes[0].colour.getARGB(), accent);

    const auto glyphs = canvas.context.glyphs();
    ASSERT_EQ (glyphs.size(), 4u);
    EXPECT_FLOAT_EQ (glyphs[0].font.getHeight(), 14.4f);
    EXPECT_EQ (glyphs[0].colour.getARGB(), 0xffffffffu);

    Canvas empty (10, 24);
    // A column of zero width draws no shapes.
    laf.drawTableHeaderColumn (empty.g, header, "Name", 1, 0, 24, false, false, 0);
    EXPECT_TRUE (empty.context.shapes().empty());
}

//==============================================================================
// The editor fills and outlines its own area wherever it sits in its parent.
TEST_F (CustomLookTest, TextEditorFillsItsOwnArea)
{
    juce::Component parent;
    parent.setSize (200, 100);
    juce::TextEditor editor;
    parent.addAndMakeVisible (editor);
    // The editor is offset within its parent, so the test can show that drawing uses (0, 0) and
    // the size passed in, not the editor's position.
    editor.setBounds (30, 40, 80, 20);

    Canvas canvas (80, 20);
    laf.fillTextEditorBackground (canvas.g, 80, 20, editor);
    laf.drawTextEditorOutline (canvas.g, 80, 20, editor);

    const auto shapes = canvas.context.shapes();
    ASSERT_EQ (shapes.size(), 2u);
    EXPECT_TRUE (rectNear (shapes[0].bounds, { 0, 0, 80, 20 }));
    EXPECT_EQ (shapes[0].colour.getARGB(), panel);
    EXPECT_EQ (shapes[1].kind, DrawOp::Kind::fillRectList);
    EXPECT_TRUE (rectNear (shapes[1].bounds, { 0, 0, 80, 20 }));
    EXPECT_EQ (shapes[1].colour.getARGB(), accent);

    EXPECT_TRUE (pixelIs (canvas.image, 2, 2, panel));
    EXPECT_TRUE (pixelIs (canvas.image, 77, 17, panel));
    EXPECT_TRUE (pixelIs (canvas.image, 0, 10, accent));

    // Focus and enablement change nothing.
    editor.setEnabled (false);
    Canvas disabled (80, 20);
    laf.drawTextEditorOutline (disabled.g, 80, 20, editor);
    EXPECT_EQ (disabled.context.shapes().at (0).colour.getARGB(), accent);
}

//==============================================================================
TEST_F (CustomLookTest, AlertFontsAndRestyledWindow)
{
    // Both alert fonts use the Lato face, at 32 px for the title and 16 px for the body.
    EXPECT_FLOAT_EQ (laf.getAlertWindowTitleFont().getHeight(), 32.0f);
    EXPECT_FLOAT_EQ (laf.getAlertWindowFont().getHeight(), 16.0f);
    EXPECT_EQ (laf.getAlertWindowTitleFont().getTypefacePtr()->getName(), "Lato");

    // Two button labels ("OK", "Cancel") and no icon; the window is owned by the unique_ptr.
    std::unique_ptr<juce::AlertWindow> alert (laf.createAlertWindow (
        "Title", "Message", "OK", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));
    ASSERT_NE (alert, nullptr);

    EXPECT_EQ (alert->findColour (juce::AlertWindow::backgroundColourId).getARGB(), window);
    EXPECT_EQ (alert->findColour (juce::AlertWindow::textColourId).getARGB(), 0xffffffffu);
    EXPECT_EQ (alert->findColour (juce::AlertWindow::outlineColourId).getARGB(), accent);

    int buttons = 0;

    for (auto* child : alert->getChildren())
    {
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            ++buttons;

        // Each child is fully transparent and shows a pointing-hand cursor, because the alert box
        // paints the buttons itself while they still take the clicks.
        EXPECT_FLOAT_EQ (child->getAlpha(), 0.0f);
        EXPECT_TRUE (child->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }

    EXPECT_EQ (buttons, 2);
}

// The window draws its buttons itself; their own painting shows nothing.
TEST_F (CustomLookTest, AlertBoxDrawsFrameAndButtons)
{
    std::unique_ptr<juce::AlertWindow> alert (laf.createAlertWindow (
        "Title", "Message", "OK", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));
    // The look is set on the window so its paint goes through laf, and it is cleared at the end
    // before the window is destroyed.
    alert->setLookAndFeel (&laf);

    Canvas canvas (alert->getWidth(), alert->getHeight());
    paintInto (canvas, *alert);
    saveArtefact (canvas.image, "alert");

    std::vector<juce::TextButton*> buttons;

    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);

    ASSERT_EQ (buttons.size(), 2u);
    const auto first = buttons[0]->getBounds(), second = buttons[1]->getBounds();

    // The first button is filled with the accent; the second keeps the window colour inside its
    // accent outline.
    EXPECT_TRUE (pixelIs (canvas.image, first.getX() + 3, first.getY() + 3, accent));
    EXPECT_TRUE (pixelIs (canvas.image, second.getX() + 3, second.getY() + 3, window));
    EXPECT_TRUE (pixelIs (canvas.image, 10, 10, window));
    EXPECT_TRUE (pixelIs (canvas.image, 0, alert->getHeight() / 2, accent)); // the 2 px frame

    // Button texts: dark on the first, accent on the second, 0.4 of the button height.
    std::vector<DrawOp> onFirst, onSecond;

    for (const auto& op : canvas.context.glyphs())
    {
        // A glyph belongs to a button when its top-left corner lies inside that button's bounds.
        if (first.toFloat().contains (op.bounds.getPosition()))
            onFirst.push_back (op);
        if (second.toFloat().contains (op.bounds.getPosition()))
            onSecond.push_back (op);
    }

    // Two glyphs for "OK" and six for "Cancel".
    ASSERT_EQ (onFirst.size(), 2u);
    ASSERT_EQ (onSecond.size(), 6u);
    EXPECT_EQ (onFirst[0].colour.getARGB(), panel);
    EXPECT_EQ (onSecond[0].colour.getARGB(), accent);
    EXPECT_FLOAT_EQ (onFirst[0].font.getHeight(), 0.4f * (float) first.getHeight());

    // Each button: a filled and an outlined rounded rectangle over its bounds.
    int framed = 0;

    // Only one accent-coloured filled path has the second button's bounds grown by 0.5 on each
    // side, which is its outline stroke.
    for (const auto& op : canvas.context.shapes())
        if (op.kind == DrawOp::Kind::fillPath && rectNear (op.bounds, second.toFloat().expanded (0.5f), 0.05f)
            && op.colour.getARGB() == accent)
            ++framed;

    EXPECT_EQ (framed, 1);
    alert->setLookAndFeel (nullptr);
}

struct IconCase
{
    juce::MessageBoxIconType type;
    float textLeft;
};

TEST_F (CustomLookTest, AlertTextLeavesRoomForTheIconColumn)
{
    // Without an icon the text starts 1 px in; any of the three icons moves it to 81 px, leaving a
    // column of about 80 px.
    const IconCase cases[] = { { juce::MessageBoxIconType::NoIcon, 1.0f },
                               { juce::MessageBoxIconType::QuestionIcon, 81.0f },
                               { juce::MessageBoxIconType::WarningIcon, 81.0f },
                               { juce::MessageBoxIconType::InfoIcon, 81.0f } };

    for (const auto& c : cases)
    {
        juce::AlertWindow alert ("T", "M", c.type);
        alert.setColour (juce::AlertWindow::backgroundColourId, juce::Colour (window));
        alert.setSize (300, 200);

        juce::AttributedString text;
        text.append ("Iiii", juce::Font (20.0f), juce::Colours::white);
        text.setJustification (juce::Justification::topLeft);
        juce::TextLayout layout;
        layout.createLayout (text, 400.0f);

        Canvas canvas (300, 200);
        // An empty string is passed for the text area, so the text position comes from the look
        // and the layout alone.
        laf.drawAlertBox (canvas.g, alert, {}, layout);

        const auto glyphs = canvas.context.glyphs();
        ASSERT_FALSE (glyphs.empty());
        const auto& line = layout.getLine (0);
        // The glyph's x is the column offset plus the glyph's own anchor within the layout, and
        // its y is 30 plus the line origin.
        EXPECT_NEAR (glyphs[0].bounds.getX(), c.textLeft + line.runs[0]->glyphs.getReference (0).anchor.x, 0.01f);
        EXPECT_NEAR (glyphs[0].bounds.getY(), 30.0f + line.lineOrigin.y, 0.01f);

        // Nothing is drawn in the icon column.
        for (int x = 3; x < 78; x += 5)
            EXPECT_TRUE (pixelIs (canvas.image, x, 150, window));
    }
}
} // namespace
