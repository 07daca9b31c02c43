/*
 * Checks the Vossel_NumberBox value box bound to the fixture's parameters. Its inputs are vertical
 * drags, wheel moves, double-clicks and alt-releases, and the tests check what reaches the host:
 * changes, gestures and the last value it heard. Table-driven cases pin down the drag scale of 192
 * px, the fine steps with shift, and clamping at both ends. Further tests cover the displayed
 * text, a host NaN, an unbound box, text layout and the disabled look.
 */
#include "WidgetFixture.h"

#include "support/TestEnvironment.h"
#include "widgets/Vossel_NumberBox.h"

using namespace dravik::test;

namespace
{
struct NumberBoxTest : ::testing::Test
{
    WidgetProcessor processor;
    korv::Vossel_NumberBox box { processor.tree };

    NumberBoxTest() { box.setBounds (0, 0, 60, 20); }

    // The amount parameter's normalised value.
    float amount() { return processor.parameter (amountId).getValue(); }
    void setAmount (float v) { processor.parameter (amountId).setValueNotifyingHost (v); }

    // Presses at y 100 and moves by the given vertical steps (dx sideways for each).
    void drag (std::vector<int> dys, juce::ModifierKeys mods = leftButton, int dx = 0)
    {
        // The press is at y 100, outside the 20 px box. Only movement relative to the press
        // matters, so a drag may leave the bounds.
        juce::Point<float> at { 30.0f, 100.0f };
        const auto down = at;
        box.mouseDown (mouseAt (box, at, mods));

        for (auto dy : dys)
        {
            at += juce::Point<float> ((float) dx, (float) dy);
            box.mouseDrag (mouseAt (box, at, mods, 1, down));
        }

        // Releases at the last dragged point, with the press position still passed as the
        // mouse-down point.
        box.mouseUp (mouseAt (box, at, mods, 1, down));
    }
};

struct DragCase
{
    const char* name;
    float start;
    std::vector<int> steps; // pixels per event; negative is upward
    bool shift;
    int sideways;
    float expected;
};

// Readable test names in CTest.
void PrintTo (const DragCase& c, std::ostream* os) { *os << c.name; }

class NumberBoxDrag : public NumberBoxTest, public ::testing::WithParamInterface<DragCase>
{
};

TEST_P (NumberBoxDrag, MovesByTravelOver192PixelsWithoutGestures)
{
    const auto& c = GetParam();
    box.attachment.setParameterId (amountId);
    setAmount (c.start);
    // Clears the counters so setAmount's own notification is not counted.
    processor.host.clear();

    // Holding shift replaces the left-button modifiers with shiftKey.
    drag (c.steps, c.shift ? shiftKey : leftButton, c.sideways);

    EXPECT_NEAR (amount(), c.expected, 1.0e-5f);
    EXPECT_EQ (processor.begins (amountId), 0);
    EXPECT_EQ (processor.ends (amountId), 0);
    EXPECT_EQ (box.getText(), processor.parameter (amountId).getCurrentValueAsText());
    // The value the host last heard must equal the stored value after every clamp.
    EXPECT_EQ (processor.lastHostValue (amountId), amount()); // the host hears what is stored
}

// 96 px up from 0.25 adds 96 / 192 = 0.5, giving 0.75. With shift the same travel adds only 0.025,
// a twentieth. Clamping is immediate: from 0.5, 192 px up pins the value at 1. Then 24 px down
// gives 1 − 24/192 = 0.875, with none of the extra upward travel remembered. Sideways movement
// changes nothing.
INSTANTIATE_TEST_SUITE_P (
    NumberBox, NumberBoxDrag,
    ::testing::Values (DragCase { "up96", 0.25f, { -32, -32, -32 }, false, 0, 0.75f },
                       DragCase { "up96Shift", 0.25f, { -48, -48 }, true, 0, 0.275f },
                       DragCase { "down96", 0.75f, { 32, 32, 32 }, false, 0, 0.25f },
                       DragCase { "down96Shift", 0.75f, { 96 }, true, 0, 0.725f },
                       // Past the top, further up, then 24 px down: falls at once by 24/192.
                       DragCase { "pastTopThenDown", 0.5f, { -96, -96, -60, 24 }, false, 0, 0.875f },
                       DragCase { "pastTheTop", 0.9f, { -96, -96 }, false, 0, 1.0f },
                       DragCase { "pastTheBottom", 0.1f, { 96, 96 }, false, 0, 0.0f },
                       DragCase { "sideways", 0.4f, { 0, 0, 0 }, false, 40, 0.4f }),
    [] (const auto& row) { return std::string (row.param.name); });

struct WheelCase
{
    const char* name;
    float deltaY;
    bool reversed;
    bool shift;
    float expected; // from 0.5
};

// Readable test names in CTest.
void PrintTo (const WheelCase& c, std::ostream* os) { *os << c.name; }

class NumberBoxWheel : public NumberBoxTest, public ::testing::WithParamInterface<WheelCase>
{
};

// A wheel move is a single change with no gesture. Its size comes straight from deltaY, and its
// direction flips when the wheel is reversed.
TEST_P (NumberBoxWheel, MovesByTheWheelsDelta)
{
    const auto& c = GetParam();
    box.attachment.setParameterId (amountId);
    processor.host.clear();

    box.mouseWheelMove (mouseAt (box, { 10.0f, 10.0f }, c.shift ? shiftKey : juce::ModifierKeys()),
                        wheel (c.deltaY, c.reversed));

    EXPECT_NEAR (amount(), c.expected, 1.0e-6f);
    EXPECT_EQ (processor.changes (amountId), 1);
    EXPECT_EQ (processor.lastHostValue (amountId), amount()); // the host hears what is stored
    EXPECT_EQ (processor.begins (amountId), 0);
}

// From 0.5: +0.1 gives 0.6, reversed gives 0.4, and shift gives a twentieth, 0.505. A delta of ±2
// clamps to 1 or 0.
INSTANTIATE_TEST_SUITE_P (NumberBox, NumberBoxWheel,
                          ::testing::Values (WheelCase { "up", 0.1f, false, false, 0.6f },
                                             WheelCase { "reversed", 0.1f, true, false, 0.4f },
                                             WheelCase { "shift", 0.1f, false, true, 0.505f },
                                             WheelCase { "pastTheTop", 2.0f, false, false, 1.0f },
                                             WheelCase { "pastTheBottom", -2.0f, false, false, 0.0f }),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (NumberBoxTest, ShowsTheParametersTextFromBinding)
{
    setAmount (0.25f);
    box.attachment.setParameterId (amountId);
    EXPECT_EQ (box.getText(), "25 %");

    box.attachment.setParameterId (gainId);
    EXPECT_EQ (box.getText(), "0.0 dB");

    processor.parameter (gainId).setValueNotifyingHost (1.0f);
    EXPECT_EQ (box.getText(), "15.0 dB");
}

// A reset is one begin/end pair. A second reset at the default sends nothing.
TEST_F (NumberBoxTest, DoubleClickAndAltReleaseResetAsOneGesture)
{
    box.attachment.setParameterId (gainId);
    processor.parameter (gainId).setValueNotifyingHost (0.9f);
    processor.host.clear();

    box.mouseDoubleClick (mouseAt (box, { 5.0f, 5.0f }, leftButton, 2));
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.5f);
    EXPECT_EQ (processor.begins (gainId), 1);
    EXPECT_EQ (processor.ends (gainId), 1);
    EXPECT_EQ (box.getText(), "0.0 dB");

    processor.host.clear();
    box.mouseDoubleClick (mouseAt (box, { 5.0f, 5.0f }, leftButton, 2));
    EXPECT_EQ (processor.begins (gainId) + processor.changes (gainId), 0);

    // Alt-drag: moves during the drag, back to the default on release.
    juce::Point<float> at { 5.0f, 50.0f };
    // Pressing with alt: the drag moves the value (−48 px adds 0.25), and the release returns it
    // to the default.
    box.mouseDown (mouseAt (box, at, altKey));
    box.mouseDrag (mouseAt (box, at.translated (0.0f, -48.0f), altKey));
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.75f);
    box.mouseUp (mouseAt (box, at.translated (0.0f, -48.0f), altKey));
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.5f);
    // The counters were cleared after the first reset, so this single begin is the alt-release's
    // own reset.
    EXPECT_EQ (processor.begins (gainId), 1);

    // A plain release leaves the value where the drag put it.
    drag ({ -48 });
    EXPECT_FLOAT_EQ (processor.parameter (gainId).getValue(), 0.75f);
}

TEST_F (NumberBoxTest, AfterAHostNaNItKeepsItsTextAndStepsOnFromIt)
{
    // A host sending these is warned by JUCE's range conversion; what we do with them is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    box.attachment.setParameterId (gainId);
    setFromHostThread (processor.parameter (gainId), { 0.5f, std::numeric_limits<float>::quiet_NaN() });
    pump (30);
    EXPECT_EQ (box.getText(), "0.0 dB");

    // Steps from the last valid 0.5, not from the NaN: +0.1 gives 0.6, which this gain range shows
    // as 3.0 dB.
    box.mouseWheelMove (mouseAt (box, { 10.0f, 10.0f }), wheel (0.1f));
    EXPECT_NEAR (processor.parameter (gainId).getValue(), 0.6f, 1.0e-6f);
    EXPECT_NEAR (processor.lastHostValue (gainId), 0.6f, 1.0e-6f);
    EXPECT_EQ (box.getText(), "3.0 dB");
}

TEST_F (NumberBoxTest, AnUnboundBoxIsInertAndTransparent)
{
    box.attachment.setParameterId ("nope");
    setAmount (0.3f);
    processor.host.clear();

    drag ({ -50, -50 });
    box.mouseWheelMove (mouseAt (box, { 5.0f, 5.0f }), wheel (0.5f));
    box.mouseDoubleClick (mouseAt (box, { 5.0f, 5.0f }, leftButton, 2));
    // A bare alt-release, which on a bound box is the reset path.
    box.mouseUp (mouseAt (box, { 5.0f, 5.0f }, altKey));

    for (auto id : { amountId, gainId, freqId })
        EXPECT_EQ (processor.changes (id), 0);

    // Unbound, the box shows no text and paints no background; every pixel must have zero alpha.
    EXPECT_TRUE (box.getText().isEmpty());

    const auto image = render (box);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

// Bounds of the bright (text) pixels.
juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    // Starts empty, and the first bright pixel seeds it as a 1 × 1 rectangle. An image with no
    // bright pixel gives an empty rectangle.
    juce::Rectangle<int> ink;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });

    return ink;
}

TEST_F (NumberBoxTest, TextIsCentredOnOneLineOrWrapsFromHalfTheHeight)
{
    const juce::Colour ground (0xff202020);
    box.setColour (korv::Vossel_NumberBox::backgroundColourId, ground);
    box.setColour (korv::Vossel_NumberBox::textColourId, juce::Colours::white);
    setAmount (0.25f);
    // Rendered over black, with a dark ground and white text, so only text pixels exceed
    // brightness 0.5.
    box.attachment.setParameterId (amountId);

    box.setBounds (0, 0, 80, 24);
    const auto centred = inkBounds (render (box, "numberbox-centred", juce::Colours::black));
    EXPECT_NEAR (centred.getCentreX(), 40, 2);
    // In 80 × 24 the ink must centre on x 40 and y 13.
    EXPECT_NEAR (centred.getCentreY(), 12 + 1, 2); // one pixel below the middle

    box.setJustificationType (juce::Justification::centredLeft);
    const auto left = inkBounds (render (box, "numberbox-left", juce::Colours::black));
    EXPECT_LE (left.getX(), 2);
    EXPECT_NEAR (left.getCentreY(), centred.getCentreY(), 1);

    // Too narrow for one line: centred lines, the first baseline at half the height.
    box.setJustificationType (juce::Justification::centredRight);
    // 16 px is too narrow for "25 %" on one line. The ink must start above y 30 and reach below
    // 38, and it stays centred on x 8 despite the right justification.
    box.setBounds (0, 0, 16, 60);
    const auto wrapped = inkBounds (render (box, "numberbox-wrapped", juce::Colours::black));
    EXPECT_LT (wrapped.getY(), 30);
    EXPECT_GT (wrapped.getBottom(), 30 + 8); // a second line below the first
    EXPECT_NEAR (wrapped.getCentreX(), 8, 2);
}

TEST_F (NumberBoxTest, DisablingGreysTheTextButNotTheBackground)
{
    const juce::Colour ground (0xff0000ff);
    juce::Component parent;
    parent.setBounds (0, 0, 60, 20);
    parent.addAndMakeVisible (box);
    box.setColour (korv::Vossel_NumberBox::backgroundColourId, ground);
    box.setColour (korv::Vossel_NumberBox::textColourId, juce::Colours::white);
    box.setFont (juce::Font (18.0f, juce::Font::bold));
    setAmount (1.0f);
    box.attachment.setParameterId (amountId);

    // The box is disabled through its parent, not directly.
    parent.setEnabled (false);
    const auto image = render (box, "numberbox-disabled");

    bool sawGrey = false, sawWhite = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Text pixels must be exactly grey, and none may be near white.
            sawGrey |= c == juce::Colours::grey;
            sawWhite |= c.getRed() > 200 && c.getBlue() > 200;
        }

    EXPECT_TRUE (sawGrey);
    EXPECT_FALSE (sawWhite);
    // x 0.05 of 60 px is column 3, left of the text, where the blue ground must survive.
    EXPECT_TRUE (pixelIs (image, 0.05f, 0.5f, ground));
}
} // namespace
