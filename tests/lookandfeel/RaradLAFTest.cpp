/*
 * Tests the Rarad slider, combo-box and toggle look-and-feels, either by painting real JUCE
 * components with the look-and-feel attached or by calling its draw methods directly into a
 * recording canvas, then checking recorded shapes, glyphs and pixels. BandSlider configures a
 * two-value slider and detaches the look-and-feel in its destructor; each test declares the
 * look-and-feel first so it outlives the components using it. A few cases save magnified images as
 * artefacts.
 */
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/Fonts.h"
#include "lookandfeel/Rarad_ComboBoxLAF.h"
#include "lookandfeel/Rarad_SliderLAF.h"
#include "lookandfeel/Rarad_ToggleLAF.h"

using namespace dravik::test;

namespace
{
constexpr juce::uint32 hilite = 0xffbfa575;
constexpr juce::uint32 toolbar = 0xff1b1b1b;
// Painted between the thumbs, where the pixel is expected to be this colour composited over
// toolbar.
constexpr juce::uint32 bandColour = 0x80bfa575;

// The band slider as the kit builds it and the panel colours it.
struct BandSlider
{
    // Colours the slider as the panel does, so the expected colours below come from these
    // settings.
    BandSlider (drav::Rarad_SliderLAF& laf, int width)
    {
        slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colour (toolbar));
        slider.setColour (juce::Slider::trackColourId, juce::Colour (bandColour));
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (hilite));
        slider.setLookAndFeel (&laf);
        slider.setSize (width, 20);
    }

    // Detaches before the slider goes, while the look-and-feel declared earlier in the test is
    // still alive.
    ~BandSlider() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider;
};

struct BandCase
{
    double low, high;
    juce::Rectangle<float> band, lowThumb, highThumb;
};

TEST (RaradSliderLAF, BandAndThumbsFollowTheValues)
{
    drav::Rarad_SliderLAF laf;
    EXPECT_EQ (laf.cornerRadius, 3);
    EXPECT_EQ (laf.thumbWidth, 8);

    // 108 px wide: the layout hands the drawing x 4 and width 100.
    const BandCase cases[] = {
        { 0.0, 1.0, { 0, 0, 108, 20 }, { 0, 0, 8, 20 }, { 100, 0, 8, 20 } },
        { 0.5, 0.5, { 50, 0, 8, 20 }, { 50, 0, 8, 20 }, { 50, 0, 8, 20 } },
        { 0.2, 0.7, { 20, 0, 58, 20 }, { 20, 0, 8, 20 }, { 70, 0, 8, 20 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " to " + juce::String (c.high));
        BandSlider band (laf, 108);
        // Half the thumb width of 8.
        EXPECT_EQ (laf.getSliderThumbRadius (band.slider), 4);
        band.slider.setMinAndMaxValues (c.low, c.high, juce::dontSendNotification);

        Canvas canvas (108, 20);
        paintInto (canvas, band.slider);
        const auto ops = canvas.context.shapes();
        // Background, band, low thumb, high thumb, in that order.
        ASSERT_EQ (ops.size(), 4u);

        EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, 108, 20 }));
        EXPECT_EQ (ops[0].colour.getARGB(), toolbar);
        EXPECT_TRUE (rectNear (ops[1].bounds, c.band));
        EXPECT_EQ (ops[1].colour.getARGB(), bandColour);
        EXPECT_TRUE (rectNear (ops[2].bounds, c.lowThumb));
        EXPECT_TRUE (rectNear (ops[3].bounds, c.highThumb)); // drawn last, on top
        EXPECT_EQ (ops[2].colour.getARGB(), hilite);
        EXPECT_EQ (ops[3].colour.getARGB(), hilite);

        // Thumb centres are where the slider maps the values.
        EXPECT_NEAR (c.lowThumb.getCentreX(), 4.0f + (float) band.slider.valueToProportionOfLength (c.low) * 100.0f,
                     0.01f);

        EXPECT_TRUE (pixelIs (canvas.image, (int) c.lowThumb.getCentreX(), 10, hilite));
        EXPECT_TRUE (pixelIs (canvas.image, (int) c.highThumb.getCentreX(), 10, hilite));

        // Skips cases whose thumbs touch, such as 0.5 to 0.5; for 0.2 to 0.7 the pixel checked is
        // at x (28 + 70) / 2 = 49.
        if (c.high - c.low > 0.3)
        {
            const int between = (int) ((c.lowThumb.getRight() + c.highThumb.getX()) / 2.0f);
            EXPECT_TRUE (pixelIs (canvas.image, between, 10, over (bandColour, toolbar).getARGB()));
        }

        if (c.low > 0.0)
        {
            // Four pixels left of the low thumb (x 16 for 0.2) is plain background, so the band
            // does not reach past the thumb.
            EXPECT_TRUE (pixelIs (canvas.image, (int) c.lowThumb.getX() - 4, 10, toolbar));
        }

        if (c.low == 0.2)
            saveArtefact (magnified (canvas.image, 4), "band-slider");
    }
}

// A value set after the last paint shows at the next one, whichever thumb moved.
TEST (RaradSliderLAF, ReadsTheSliderWhenItPaints)
{
    drav::Rarad_SliderLAF laf;
    BandSlider band (laf, 108);
    band.slider.setMinAndMaxValues (0.2, 0.7, juce::dontSendNotification);
    // Moves only the high thumb, to centre 4 + 90 = 94.
    band.slider.setMaxValue (0.9, juce::dontSendNotification);

    Canvas canvas (108, 20);
    paintInto (canvas, band.slider);
    // Index 3 is the high thumb, now 90 to 98.
    EXPECT_TRUE (rectNear (canvas.context.shapes().at (3).bounds, { 90, 0, 8, 20 }));
}

struct SingleCase
{
    const char* name;
    juce::Slider::SliderStyle style;
    juce::Rectangle<float> bar, thumb;
};

TEST (RaradSliderLAF, SingleValueSliders)
{
    drav::Rarad_SliderLAF laf;
    const SingleCase cases[] = {
        { "horizontal", juce::Slider::LinearHorizontal, { 0, 0, 54, 20 }, { 50, 0, 8, 20 } },
        { "vertical", juce::Slider::LinearVertical, { 0, 0, 20, 50 }, { 0, 46, 20, 8 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5, juce::dontSendNotification);
        slider.setColour (juce::Slider::thumbColourId, juce::Colour (hilite));

        // Drawn from (4, 0) for horizontal, (0, 0) for vertical, 100 px long.
        const bool vertical = c.style == juce::Slider::LinearVertical;
        Canvas canvas (120, 120);
        // The slider positions are passed as 0 yet the thumb lands at the value 0.5, so the
        // drawing reads the value from the slider; horizontally the thumb centre is 4 + 50 = 54,
        // giving x 50 to 58.
        laf.drawLinearSlider (canvas.g, vertical ? 0 : 4, 0, vertical ? 20 : 100, vertical ? 100 : 20, 0, 0, 0,
                              c.style, slider);

        const auto ops = canvas.context.shapes();
        // The first shape is not checked; the bar runs from the edge to the thumb centre.
        ASSERT_EQ (ops.size(), 3u);
        EXPECT_TRUE (rectNear (ops[1].bounds, c.bar));
        EXPECT_TRUE (rectNear (ops[2].bounds, c.thumb));
        EXPECT_EQ (ops[2].colour.getARGB(), hilite);
    }
}

TEST (RaradSliderLAF, SmallRotarySlider)
{
    drav::Rarad_SliderLAF laf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    const juce::uint32 outline = 0xff404040, fill = 0xff00ff00, thumb = 0xffff0000;
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (outline));
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (fill));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (thumb));

    const float pi = juce::MathConstants<float>::pi;
    Canvas canvas (8, 8);
    // Position 0.5 between -0.75 pi and 0.75 pi is angle 0.
    laf.drawRotarySlider (canvas.g, 0, 0, 8, 8, 0.5f, -0.75f * pi, 0.75f * pi, slider);

    // Bounds 4 x 4, radius 2, line 1, arc radius 1.5: at the middle the thumb sits at twelve o'clock.
    const auto ops = canvas.context.shapes();
    ASSERT_EQ (ops.size(), 3u);
    EXPECT_EQ (ops[0].colour.getARGB(), outline);
    EXPECT_EQ (ops[1].colour.getARGB(), fill);
    EXPECT_EQ (ops[2].colour.getARGB(), thumb);
    // Thumb centre (4, 2.5) is the arc radius 1.5 above the centre (4, 4), with a 2 px box.
    EXPECT_TRUE (rectNear (ops[2].bounds, { 3.0f, 1.5f, 2.0f, 2.0f }, 0.01f));
    EXPECT_NEAR (ops[0].bounds.getY(), 2.0f, 0.05f); // top of the arc stroke: 4 - 1.5 - 0.5

    slider.setEnabled (false);
    Canvas disabled (8, 8);
    laf.drawRotarySlider (disabled.g, 0, 0, 8, 8, 0.5f, -0.75f * pi, 0.75f * pi, slider);
    // Disabled, only two shapes remain.
    EXPECT_EQ (disabled.context.shapes().size(), 2u); // no value arc
}

//==============================================================================
TEST (RaradComboBoxLAF, FlatBoxWithCentredSmallText)
{
    drav::Rarad_ComboBoxLAF laf;
    juce::ComboBox box;
    box.addItemList ({ "Stereo", "Mid/Side" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (toolbar));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (hilite));
    box.setLookAndFeel (&laf);
    box.setSize (90, 18);

    // The combo box's first child is its text label.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), box.getLocalBounds());
    EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), hilite);
    EXPECT_EQ (label->getFont().getTypefacePtr().get(), ferro::KVDefaultTypeface().get());
    // The label's font and the look's combo font are both 9 points.
    EXPECT_NEAR (label->getFont().getHeightInPoints(), 9.0f, 1.0e-4f);
    EXPECT_NEAR (laf.getComboBoxFont (box).getHeightInPoints(), 9.0f, 1.0e-4f);

    Canvas canvas (90, 18);
    // Button down and a button area are passed, yet only one fill comes back.
    laf.drawComboBox (canvas.g, 90, 18, true, 70, 0, 20, 18, box);
    const auto ops = canvas.context.ops;
    ASSERT_EQ (ops.size(), 1u); // no outline, no arrow, no focus ring
    EXPECT_TRUE (rectNear (ops[0].bounds, { 0, 0, 90, 18 }));
    EXPECT_EQ (ops[0].colour.getARGB(), toolbar);

    Canvas whole (90, 18);
    paintInto (whole, box);
    // Background reaches both ends of the box.
    EXPECT_TRUE (pixelIs (whole.image, 2, 9, toolbar));
    EXPECT_TRUE (pixelIs (whole.image, 86, 9, toolbar));
    const auto glyphs = whole.context.glyphs();
    ASSERT_EQ (glyphs.size(), 8u); // "Mid/Side"
    EXPECT_EQ (glyphs[0].colour.getARGB(), hilite);
    const float textWidth = label->getFont().getStringWidthFloat ("Mid/Side");
    // Centred to within 1.5 px of (90 minus text width) / 2.
    EXPECT_NEAR (glyphs[0].bounds.getX(), (90.0f - textWidth) / 2.0f, 1.5f);
    saveArtefact (magnified (whole.image, 4), "stereo-mode-box");

    // Detached before the box and look-and-feel go out of scope.
    box.setLookAndFeel (nullptr);
}

//==============================================================================
struct ToggleCase
{
    bool on, highlighted, down;
};

TEST (RaradToggleLAF, BoxAndTextSwapColoursWithTheState)
{
    drav::Rarad_ToggleLAF laf;

    // down always equals highlighted, so each state is checked plain and hovered.
    for (const auto& c : { ToggleCase { false, false, false }, ToggleCase { false, true, true },
                           ToggleCase { true, false, false }, ToggleCase { true, true, true } })
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.highlighted ? " highlighted" : ""));
        juce::ToggleButton button ("Link");
        button.setSize (60, 18);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setColour (juce::ToggleButton::textColourId, juce::Colours::red); // not read

        Canvas canvas (60, 18);
        laf.drawToggleButton (canvas.g, button, c.highlighted, c.down);

        const auto shapes = canvas.context.shapes();
        // A single fill over the whole button.
        ASSERT_EQ (shapes.size(), 1u);
        EXPECT_TRUE (rectNear (shapes[0].bounds, { 0, 0, 60, 18 }));
        EXPECT_EQ (shapes[0].colour.getARGB(), c.on ? hilite : toolbar);
        EXPECT_TRUE (pixelIs (canvas.image, 3, 9, c.on ? hilite : toolbar));

        const auto glyphs = canvas.context.glyphs();
        ASSERT_EQ (glyphs.size(), 4u);
        // Text takes the colour the box does not: toolbar on, hilite off.
        EXPECT_EQ (glyphs[0].colour.getARGB(), c.on ? toolbar : hilite);
        EXPECT_EQ (glyphs[0].font.getTypefacePtr().get(), ferro::KVDefaultTypeface().get());
        EXPECT_NEAR (glyphs[0].font.getHeightInPoints(), 9.0f, 1.0e-4f);

        if (c.on && ! c.highlighted)
            saveArtefact (magnified (canvas.image, 4), "toggle-on");
    }

    // The background alone follows the toggle state, whatever colour is passed in.
    juce::ToggleButton on ("Solo");
    on.setSize (40, 16);
    on.setToggleState (true, juce::dontSendNotification);
    Canvas canvas (40, 16);
    // Red is passed but the fill follows the toggle state.
    laf.drawButtonBackground (canvas.g, on, juce::Colours::red, false, false);
    ASSERT_EQ (canvas.context.ops.size(), 1u);
    EXPECT_EQ (canvas.context.ops[0].colour.getARGB(), hilite);
}

TEST (RaradToggleLAF, LongTextEndsInAnEllipsis)
{
    drav::Rarad_ToggleLAF laf;
    juce::ToggleButton button ("Stereo Link Of Everything");
    button.setSize (40, 16);

    Canvas canvas (40, 16);
    laf.drawToggleButton (canvas.g, button, false, false);
    const auto glyphs = canvas.context.glyphs();
    ASSERT_FALSE (glyphs.empty());
    // The ellipsis dot is in the small-label font.
    EXPECT_EQ (glyphs.back().glyph, glyphNumbers (ferro::KVSmallLabelFont(), ".").front());
    // "Stereo Link Of Everything" has 25 characters, so fewer glyphs means shortened.
    EXPECT_LT (glyphs.size(), 25u);
}
} // namespace
