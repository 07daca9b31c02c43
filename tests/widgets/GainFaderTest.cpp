/*
 * Tests the gain fader, a slider beside a numbered scale that is bound to the gain parameter
 * through its attachment. The fixture installs the output fader look as the default look and binds
 * the fader. It paints the fader once, because the thumb zone exists only after a paint. Tests
 * then send mouse events and read the stored value: a drag moves the value by its pixels over the
 * travel, which is the height minus the thumb zone. A double-click resets the value on the thumb
 * and jumps elsewhere. The last tests cover a fader that was never painted and one with no travel.
 */
#include "WidgetFixture.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/OutputFaderLAF.h"
#include "widgets/GUIFader.h"

using namespace dravik::test;

namespace
{
// The test fader's size; the thumb zone is W / 2.25 ≈ 20.9 px high.
constexpr float W = 47.0f, H = 182.0f;
// Pixels the thumb can move through: 182 - 20.89 ≈ 161.11, so each pixel is about 0.0062 of the
// range.
constexpr float travel = H - W / 2.25f;

struct FaderTest : ::testing::Test
{
    WidgetProcessor processor;
    ferro::OutputFaderLAF laf;
    // The last flag true puts the slider on the right, as FaderLayout checks; the scale runs from
    // -15 to 15.
    GUIFader fader { processor.tree, ferro::Colours::hilite, ferro::Colours::toolbar, { -15, 15 }, true };

    FaderTest()
    {
        // Text is drawn with the default look's sans-serif face: make it the embedded one.
        laf.setDefaultSansSerifTypeface (ferro::KVDefaultTypeface());
        // Installed as the default so the scale text picks up the face set on the line above.
        juce::LookAndFeel::setDefaultLookAndFeel (&laf);
        fader.setLookAndFeel (&laf);
        fader.setBounds (310, 72, (int) W, (int) H);
        fader.attachment.setParameterId (gainId);
        render (fader); // the thumb zone exists from the first paint on
    }

    ~FaderTest() override
    {
        // Both uses of the look are removed before the fixture's members are destroyed.
        fader.setLookAndFeel (nullptr);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    float gain() { return processor.parameter (gainId).getValue(); }
    // Paints after every set so the thumb zone follows the new value.
    void setGain (float v)
    {
        processor.parameter (gainId).setValueNotifyingHost (v);
        render (fader);
    }

    void press (juce::Point<float> at) { fader.mouseDown (mouseAt (fader, at, leftButton)); }
    void move (juce::Point<float> at) { fader.mouseDrag (mouseAt (fader, at, leftButton)); }
    void release (juce::Point<float> at) { fader.mouseUp (mouseAt (fader, at, leftButton)); }
    void settle()
    {
        pump (30); // drag steps and jumps reach the parameter asynchronously
        render (fader);
    }
};

TEST_F (FaderTest, TenPixelsUpAddTenOverTheTravel)
{
    setGain (0.5f);
    const auto thumb = fader.getThumbArea().getCentre();

    press (thumb);
    move (thumb.translated (0.0f, -10.0f));
    settle();
    release (thumb.translated (0.0f, -10.0f));

    // 10 / 161.11 ≈ 0.0621 is added to 0.5.
    EXPECT_NEAR (gain(), 0.5f + 10.0f / travel, 1.0e-5f);
    EXPECT_NEAR (10.0f / travel, 0.062f, 0.001f);
    // Drags write without gestures.
    EXPECT_EQ (processor.begins (gainId), 0);
}

TEST_F (FaderTest, ClampsAtTheTopThenFallsFromTheFirstPixelDown)
{
    setGain (0.9f);
    juce::Point<float> at { 20.0f, 40.0f };
    // The press is at y 40, and six 30 px moves take the pointer to y -140, far above the top.
    press (at);

    for (int i = 0; i < 6; ++i)
        move (at = at.translated (0.0f, -30.0f)); // far past the top

    settle();
    EXPECT_FLOAT_EQ (gain(), 1.0f);

    // The overshoot is not stored: the first 3 px down from the clamped top already lowers the
    // value by 3 / travel.
    move (at.translated (0.0f, 3.0f));
    settle();
    release (at.translated (0.0f, 3.0f));
    EXPECT_NEAR (gain(), 1.0f - 3.0f / travel, 1.0e-5f);
}

// A press and a release without movement, on the thumb or beside it, at several values.
class FaderPress : public FaderTest, public ::testing::WithParamInterface<std::tuple<float, bool>>
{
};

TEST_P (FaderPress, ABarePressAndReleaseChangeNothingAndSendNothing)
{
    const auto [value, onThumb] = GetParam();
    setGain (value);
    const auto stored = gain();
    const auto shown = fader.getSlider().getValue();
    processor.host.clear();

    const auto zone = fader.getThumbArea();
    const juce::Point<float> top { 10.0f, 5.0f }, bottom { 10.0f, H - 3.0f };
    // Off the thumb, the top point is used unless the zone covers it at high values, in which case
    // the bottom point is used.
    const auto at = onThumb ? zone.getCentre() : (zone.contains (top) ? bottom : top);
    // Makes sure the chosen point really lies on, or off, the zone.
    ASSERT_EQ (zone.contains (at), onThumb);

    press (at);
    release (at);
    settle();

    // Exact comparisons: not even rounding may change the stored or shown value.
    EXPECT_EQ (gain(), stored);
    EXPECT_EQ (fader.getSlider().getValue(), shown);
    EXPECT_EQ (processor.changes (gainId), 0);
}

INSTANTIATE_TEST_SUITE_P (Fader, FaderPress,
                          ::testing::Combine (::testing::Values (0.0f, 0.1234567f, 0.3f, 0.5f, 0.7071068f,
                                                                 0.87654321f, 0.999f, 1.0f),
                                              ::testing::Bool()),
                          [] (const auto& row)
                          {
                              // The value is written with eight decimals and its point becomes an
                              // underscore, since parameterised test names allow only letters,
                              // digits and underscores.
                              auto name = juce::String (std::get<0> (row.param), 8).replaceCharacter ('.', '_');
                              return (name + (std::get<1> (row.param) ? "_onThumb" : "_beside")).toStdString();
                          });

TEST_F (FaderTest, DoubleClickResetsOnTheThumbAndJumpsElsewhere)
{
    setGain (0.8f);
    processor.host.clear();

    // On the thumb a double-click resets to the default 0.5 inside one gesture.
    fader.mouseDoubleClick (mouseAt (fader, fader.getThumbArea().getCentre(), leftButton, 2));
    EXPECT_FLOAT_EQ (gain(), 0.5f);
    EXPECT_EQ (processor.begins (gainId), 1);
    EXPECT_EQ (processor.ends (gainId), 1);

    // Repainted so the thumb zone follows the reset value before the second click.
    render (fader);
    processor.host.clear();
    fader.mouseDoubleClick (mouseAt (fader, fader.getThumbArea().getCentre(), leftButton, 2));
    EXPECT_EQ (processor.begins (gainId) + processor.changes (gainId), 0); // at the default already

    struct Jump
    {
        float y, expected;
    };
    // Off the thumb the value becomes 1 - y / travel, clamped: y 30 gives 1 - 0.1862 = 0.8138, and
    // y 175, past the 161.11 px travel, gives 0.
    for (auto jump : { Jump { 0.0f, 1.0f }, Jump { 30.0f, 1.0f - 30.0f / travel }, Jump { 175.0f, 0.0f } })
    {
        // Each jump point must miss the thumb zone, or it would be a reset.
        ASSERT_FALSE (fader.getThumbArea().contains (10.0f, jump.y));
        fader.mouseDoubleClick (mouseAt (fader, { 10.0f, jump.y }, leftButton, 2));
        settle();
        EXPECT_NEAR (gain(), jump.expected, 1.0e-5f) << jump.y;
    }

    EXPECT_EQ (processor.begins (gainId), 0); // jumps write without gestures
}

TEST_F (FaderTest, TheWheelMovesByFifteenHundredthsPerUnit)
{
    setGain (0.5f);
    // A wheel delta of 0.2 moves the value by 0.2 × 0.15 = 0.03.
    fader.mouseWheelMove (mouseAt (fader, { 10.0f, 10.0f }, {}), wheel (0.2f));
    EXPECT_NEAR (gain(), 0.53f, 1.0e-5f); // synchronous
}

TEST_F (FaderTest, AHostChangeMovesSliderAndScaleWithoutWritingBack)
{
    setFromHostThread (processor.parameter (gainId), { 0.5f });
    pump (30);
    const auto image = render (fader, "fader-output-half");

    EXPECT_DOUBLE_EQ (fader.getSlider().getValue(), 0.5);
    // The one change is the host push itself; the fader writes nothing back.
    EXPECT_EQ (processor.changes (gainId), 1);

    // Numbers -15..0 (rows from the bottom, 14 px, tops 168..84) lit, 5..15 grey; left of
    // the slider, which covers x 24 to 46.
    // Anti-aliased text: tell the gold from the grey by hue.
    const auto rowHas = [&] (int top, bool gold) {
        for (int y = top; y < top + 14; ++y)
            for (int x = 0; x < 24; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                // Gold and grey are told apart by whether red exceeds blue by more than 40.
                const auto warm = c.getRed() - c.getBlue() > 40;
                // Only pixels opaque and bright enough to be text count, and they must have the
                // wanted hue.
                if (c.getAlpha() > 100 && c.getRed() > 40 && warm == gold)
                    return true;
            }
        return false;
    };
    for (int top : { 168, 140, 112, 84 })
        EXPECT_TRUE (rowHas (top, true) && ! rowHas (top, false)) << top;
    for (int top : { 56, 28, 0 })
        EXPECT_TRUE (rowHas (top, false) && ! rowHas (top, true)) << top;
}

TEST (FaderScale, NumbersAreSixSignificantDigitsWithoutTrailingZeros)
{
    juce::StringArray panel, tens;
    for (int i = 0; i <= 6; ++i)
    {
        // Tick i of seven is the low end plus i sixths of the span, printed with six significant
        // digits: 10 / 6 prints as 1.66667.
        panel.add (GUIFader::scaleText ({ -15, 15 }, i));
        tens.add (GUIFader::scaleText ({ 0, 10 }, i));
    }

    EXPECT_EQ (panel.joinIntoString (" "), "-15 -10 -5 0 5 10 15");
    EXPECT_EQ (tens.joinIntoString (" "), "0 1.66667 3.33333 5 6.66667 8.33333 10");
}

TEST (FaderLayout, SliderAndColumnSitOnTheSideTheFlagSays)
{
    WidgetProcessor processor;
    GUIFader output { processor.tree, ferro::Colours::hilite, ferro::Colours::toolbar, { -15, 15 }, true };
    GUIFader input { processor.tree, ferro::Colours::hilite, ferro::Colours::toolbar, { -15, 15 }, false };
    output.setBounds (0, 0, 47, 182);
    input.setBounds (0, 0, 47, 182);

    // The 23 px slider sits at x 24, flush with the right edge of the 47 px output fader, and at x
    // 0 for the input fader.
    EXPECT_EQ (output.getSlider().getBounds(), juce::Rectangle<int> (24, 0, 23, 182));
    EXPECT_EQ (input.getSlider().getBounds(), juce::Rectangle<int> (0, 0, 23, 182));
}

TEST (FaderBeforePaint, ADoubleClickAlwaysJumpsAndADragDividesByTheFullHeight)
{
    WidgetProcessor processor;
    GUIFader fader { processor.tree, ferro::Colours::hilite, ferro::Colours::toolbar, { -15, 15 }, false };
    fader.setBounds (0, 0, 47, 182);
    fader.attachment.setParameterId (gainId);

    // Never painted, the fader has no thumb zone, so even the middle is a jump: 1 - 91 / 182 =
    // 0.5, with no gesture.
    fader.mouseDoubleClick (mouseAt (fader, { 20.0f, 91.0f }, leftButton, 2));
    pump (30);
    EXPECT_NEAR (processor.parameter (gainId).getValue(), 0.5f, 1.0e-6f);
    EXPECT_EQ (processor.begins (gainId), 0);

    fader.mouseDown (mouseAt (fader, { 20.0f, 91.0f }, leftButton));
    // Without a thumb zone the drag divides by the full 182 px: 18.2 / 182 = 0.1, so 0.5 rises to
    // 0.6.
    fader.mouseDrag (mouseAt (fader, { 20.0f, 91.0f - 18.2f }, leftButton));
    pump (30);
    EXPECT_NEAR (processor.parameter (gainId).getValue(), 0.6f, 1.0e-5f);
}

// A fader no taller than its thumb zone has no travel: drags and jumps change nothing.
TEST (FaderWithoutTravel, IsInertInsteadOfSendingNaN)
{
    WidgetProcessor processor;
    GUIFader fader { processor.tree, ferro::Colours::hilite, ferro::Colours::toolbar, { -15, 15 }, true };
    fader.setBounds (0, 0, 47, 20); // thumb zone 20.9 px high
    fader.attachment.setParameterId (gainId);
    processor.parameter (gainId).setValueNotifyingHost (0.25f);
    // The paint creates a thumb zone taller than the 20 px fader, leaving a travel of 20 - 20.9,
    // below zero.
    render (fader);
    processor.host.clear();

    fader.mouseDown (mouseAt (fader, { 20.0f, 30.0f }, leftButton));
    fader.mouseDrag (mouseAt (fader, { 20.0f, 10.0f }, leftButton));
    fader.mouseUp (mouseAt (fader, { 20.0f, 10.0f }, leftButton));
    fader.mouseDoubleClick (mouseAt (fader, { 20.0f, 25.0f }, leftButton, 2)); // below the zone: a jump
    pump (30);

    const auto value = processor.parameter (gainId).getValue();
    // Dividing by that travel could give NaN; the value must stay a number and keep its 0.25.
    EXPECT_FALSE (std::isnan (value));
    EXPECT_NEAR (value, 0.25f, 1.0e-6f);
    // The slider also still shows 0.25.
    EXPECT_NEAR ((float) fader.getSlider().getValue(), 0.25f, 1.0e-6f);

    // Zero height too (a point off the thumb zone, which overhangs the empty fader).
    fader.setBounds (0, 0, 47, 0);
    render (fader);
    // Makes sure the double-click below is a jump and not a reset.
    ASSERT_FALSE (fader.getThumbArea().contains (20.0f, 10.0f));
    fader.mouseDoubleClick (mouseAt (fader, { 20.0f, 10.0f }, leftButton, 2));
    pump (30);
    EXPECT_NEAR (processor.parameter (gainId).getValue(), 0.25f, 1.0e-6f);
}
} // namespace
