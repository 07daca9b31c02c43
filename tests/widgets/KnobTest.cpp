/*
 * Checks how the korv::KVSlider knob draws and binds, and checks the kit slider look. Each fixture
 * builds a WidgetProcessor and a knob on its parameter tree. The drawing tests set a parameter,
 * render the knob with render(), and compare pixels at fixed fractions of the width and height.
 * The binding tests read the processor's per-parameter host counters: changes, begins and ends.
 * These show whether the knob writes a value back and whether it wraps the write in a gesture.
 */
#include "WidgetFixture.h"

#include "lookandfeel/Colours.h"
#include "widgets/Vossel_Slider.h"

using namespace dravik::test;

namespace
{
// Expected colours: the unlit rail, the lit value band or pointer, and pixels the knob leaves
// untouched.
const juce::Colour rail = ferro::Colours::toolbar;
const juce::Colour hilite = ferro::Colours::hilite;
const juce::Colour none = juce::Colours::transparentBlack;

struct KnobTest : ::testing::Test
{
    WidgetProcessor processor;
    korv::KVSlider knob { processor.tree };

    // Every probe scales with these bounds, so bandLeft lands at 0.10 × 173 ≈ 17 px.
    KnobTest() { knob.setBounds (0, 0, 173, 173); }
};

// Points of the unit square: on the value band at 9 and 3 o'clock (radius 0.4), on the rim
// (radius 0.485), between band and level ring (radius 0.46), on the pointer up and down.
struct Probe
{
    // Fractions of the component's width and height, as pixelIs takes them.
    float x, y;
};
constexpr Probe bandLeft { 0.10f, 0.5f }, bandRight { 0.90f, 0.5f }, rimLeft { 0.018f, 0.5f },
    gapLeft { 0.04f, 0.5f }, pointerUp { 0.5f, 0.25f }, pointerDown { 0.5f, 0.75f }, centre { 0.5f, 0.5f };

// The colour expected at each probe for one normalised parameter value.
struct KnobCase
{
    float value;
    juce::Colour bandLeft, bandRight, pointerUp, pointerDown;
};

// Readable test names in CTest.
void PrintTo (const KnobCase& c, std::ostream* os) { *os << c.value; }

class KnobDrawing : public KnobTest, public ::testing::WithParamInterface<KnobCase>
{
};

// Binds to amount and sets the value through the host path. The rim must stay rail and the centre
// empty whatever the value.
TEST_P (KnobDrawing, SectorAndPointerFollowTheValue)
{
    const auto& c = GetParam();
    knob.attachment.setParameterId (amountId);
    processor.parameter (amountId).setValueNotifyingHost (c.value);

    // The artefact is named from the value with one decimal, e.g. "knob-0.5".
    const auto image = render (knob, "knob-" + juce::String (c.value, 1));

    EXPECT_TRUE (pixelIs (image, bandLeft.x, bandLeft.y, c.bandLeft));
    EXPECT_TRUE (pixelIs (image, bandRight.x, bandRight.y, c.bandRight));
    EXPECT_TRUE (pixelIs (image, pointerUp.x, pointerUp.y, c.pointerUp));
    EXPECT_TRUE (pixelIs (image, pointerDown.x, pointerDown.y, c.pointerDown));
    EXPECT_TRUE (pixelIs (image, rimLeft.x, rimLeft.y, rail));
    EXPECT_TRUE (pixelIs (image, centre.x, centre.y, none));
}

// At 0 nothing is lit and the pointer is at the bottom. At 0.5 the left band is lit and the
// pointer is at the top. At 1 both band probes are lit and the pointer is at the bottom again. The
// name lambda turns value × 10 into "value0", "value5" and "value10".
INSTANTIATE_TEST_SUITE_P (Knob, KnobDrawing,
                          ::testing::Values (KnobCase { 0.0f, rail, rail, none, hilite },
                                             KnobCase { 0.5f, hilite, rail, hilite, none },
                                             KnobCase { 1.0f, hilite, hilite, none, hilite }),
                          [] (const auto& row) { return "value" + std::to_string (juce::roundToInt (row.param.value * 10.0f)); });

// The meter ring is hidden after binding. A meter value of 0 makes it visible but draws nothing. A
// value of 1 lights the rim on both sides, while the gap and the band stay rail.
TEST_F (KnobTest, TheLevelRingAppearsOnlyAfterALevelAndOnlyOnTheRim)
{
    knob.attachment.setParameterId (amountId);
    processor.parameter (amountId).setValueNotifyingHost (0.0f);
    EXPECT_FALSE (knob.isMeterVisible());

    const auto before = render (knob);
    EXPECT_TRUE (pixelIs (before, rimLeft.x, rimLeft.y, rail));

    knob.setMeterValue (0.0f); // visible, empty
    EXPECT_TRUE (knob.isMeterVisible());
    EXPECT_TRUE (pixelIs (render (knob), rimLeft.x, rimLeft.y, rail));

    knob.setMeterValue (1.0f);
    EXPECT_FLOAT_EQ (knob.getMeterValue(), 1.0f);
    const auto ring = render (knob, "knob-level-ring");
    // The expected rim colour: hilite with its lightness scaled by 0.85. The mask keeps its RGB
    // and the OR forces alpha to 0x80, about half. That colour is then composited over the rail.
    const auto lit = rail.overlaidWith (juce::Colour (0x80000000u | (hilite.withLightness (hilite.getLightness() * 0.85f).getARGB() & 0xffffffu)));

    EXPECT_TRUE (pixelIs (ring, rimLeft.x, rimLeft.y, lit));
    // The same rim radius mirrored to the right: 1 − 0.018 = 0.982.
    EXPECT_TRUE (pixelIs (ring, 1.0f - rimLeft.x, rimLeft.y, lit));
    EXPECT_TRUE (pixelIs (ring, gapLeft.x, gapLeft.y, rail)); // not inside the rail's inner part
    EXPECT_TRUE (pixelIs (ring, bandLeft.x, bandLeft.y, rail));
}

// A value set off the message thread must reach the knob and must not be echoed back to the host.
TEST_F (KnobTest, AHostChangeMovesTheKnobWithoutWritingBack)
{
    knob.attachment.setParameterId (gainId);
    // The knob holds the normalised value, so gain at its default reads 0.5.
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    setFromHostThread (processor.parameter (gainId), { 0.8f });
    // Delivery is asynchronous, so the message loop must run before the knob can change.
    pump (50);

    EXPECT_NEAR (knob.getValue(), 0.8, 1.0e-6);
    EXPECT_EQ (processor.changes (gainId), 1); // the host's own change only
    EXPECT_EQ (processor.begins (gainId), 0);
}

// A direct setValue stands in for a drag and must write once with no begin. A double-click resets
// to the default in exactly one begin/end pair.
TEST_F (KnobTest, AUserTurnWritesWithoutAGestureAndADoubleClickResetsAsOne)
{
    knob.attachment.setParameterId (gainId);

    knob.setValue (0.25, juce::sendNotificationSync); // what a drag does
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.25f);
    EXPECT_EQ (processor.changes (gainId), 1);
    EXPECT_EQ (processor.begins (gainId), 0);

    knob.mouseDoubleClick (mouseAt (knob, { 80.0f, 80.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.5f);
    EXPECT_EQ (processor.begins (gainId), 1);
    EXPECT_EQ (processor.ends (gainId), 1);
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.5);

    // Clears the counters so the second double-click is measured alone. The value is already at
    // the default, so nothing may be sent.
    processor.host.clear();
    knob.mouseDoubleClick (mouseAt (knob, { 80.0f, 80.0f }, leftButton, 2));
    EXPECT_EQ (processor.begins (gainId) + processor.changes (gainId), 0);
}

// "nope" names no parameter, so the knob reads 0. It still moves locally but sends nothing to any
// of the three parameters.
TEST_F (KnobTest, AnUnboundKnobMovesButWritesNothing)
{
    knob.attachment.setParameterId ("nope");
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);

    knob.setValue (0.7, juce::sendNotificationSync);
    knob.mouseDoubleClick (mouseAt (knob, { 80.0f, 80.0f }, leftButton, 2));

    EXPECT_DOUBLE_EQ (knob.getValue(), 0.7);
    for (auto id : { amountId, gainId, freqId })
        EXPECT_EQ (processor.changes (id), 0);
}

// With a rail of half the size, points near the middle, such as (0.5, 0.8) and (0.3, 0.3), are
// rail-coloured rather than empty.
TEST (KnobShape, ARailOfHalfTheSizeOrMoreIsAFilledDisc)
{
    WidgetProcessor processor;
    korv::KVSlider knob { processor.tree };
    knob.setBounds (0, 0, 100, 100);
    knob.setRailThickness (0.5f, 0.14f);
    knob.setValue (0.0, juce::dontSendNotification);

    const auto image = render (knob, "knob-disc");
    EXPECT_TRUE (pixelIs (image, 0.5f, 0.8f, rail));
    EXPECT_TRUE (pixelIs (image, 0.3f, 0.3f, rail));
}

// On a 200 × 100 knob at full value, the band sits at 0.4 of each axis from the centre: 20 px in
// from the left and 10 px down from the top.
TEST (KnobShape, ANonSquareKnobIsAnEllipse)
{
    WidgetProcessor processor;
    korv::KVSlider knob { processor.tree };
    knob.setBounds (0, 0, 200, 100);
    knob.setValue (1.0, juce::dontSendNotification);

    const auto image = render (knob, "knob-ellipse");
    EXPECT_TRUE (pixelIs (image, 0.10f, 0.5f, hilite)); // 20 px from the left edge
    EXPECT_TRUE (pixelIs (image, 0.5f, 0.10f, hilite)); // 10 px from the top
}

// The kit slider look: nothing installs it, so a light check of its two styles.
TEST (SliderLook, DrawsArcsAndThumbOrABarInTheSlidersColours)
{
    korv::Vossel_SliderLAF laf;
    juce::Slider slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 100);
    // A distinct colour for each colour id lets a pixel show which part of the look drew it.
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::red);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::blue);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::green);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::yellow);

    juce::Image image (juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g (image);
        // From 9 o'clock through 12 to 3 o'clock, half way: thumb at 12 o'clock.
        laf.drawRotarySlider (g, 0, 0, 100, 100, 0.5f, -juce::MathConstants<float>::halfPi,
                              juce::MathConstants<float>::halfPi, slider);
    }
    // Radius 48, line 4, arc radius 46: the thumb (8 across) at (50, 4).
    EXPECT_TRUE (pixelIs (image, 0.50f, 0.04f, juce::Colours::green));
    EXPECT_TRUE (pixelIs (image, 0.04f, 0.50f, juce::Colours::blue));  // value arc at 9 o'clock
    EXPECT_TRUE (pixelIs (image, 0.96f, 0.50f, juce::Colours::red));   // background arc at 3 o'clock
    // The rotary look leaves the middle of the knob empty.
    EXPECT_TRUE (pixelIs (image, 0.50f, 0.50f, none));

    juce::Image bar (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (bar);
        // A vertical bar with slider position 20 in a 40 px image. The track colour is expected at
        // y 22 and nothing at y 26.
        laf.drawLinearSlider (g, 0, 0, 40, 40, 20.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }
    EXPECT_TRUE (pixelIs (bar, 0.5f, 22.0f / 40.0f, juce::Colours::yellow));
    EXPECT_TRUE (pixelIs (bar, 0.5f, 26.0f / 40.0f, none));

    // At 4 × 4 pixels the rotary look must draw nothing at all; every pixel is checked for zero
    // alpha.
    juce::Image tiny (juce::Image::ARGB, 4, 4, true);
    {
        juce::Graphics g (tiny);
        laf.drawRotarySlider (g, 0, 0, 4, 4, 0.5f, 0.0f, 6.0f, slider);
    }
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ (tiny.getPixelAt (x, y).getAlpha(), 0);
}
} // namespace
