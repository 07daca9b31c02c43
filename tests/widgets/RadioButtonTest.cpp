/*
 * Tests korv::RadioButton, a row of toggle segments bound to a choice parameter through its
 * attachment member. Each test gets a fresh processor and a group sized 110 by 32 with the names
 * "Soft" and "Hard". Most tests bind the group to the "two" parameter. They then drive it from the
 * host thread, through parameterChangeCallback directly, or with clicks and mouse states. Finally
 * they read back which segments are lit, what the host heard and which pixels were drawn. The last
 * test runs the look-and-feel alone on a bare toggle button.
 */
#include "WidgetFixture.h"

#include "lookandfeel/Colours.h"
#include "widgets/RadioButton.h"

using namespace dravik::test;

namespace
{
struct RadioTest : ::testing::Test
{
    WidgetProcessor processor;
    // Constructed after processor because members are built in declaration order, and the group
    // needs processor.tree to exist already.
    korv::RadioButton group { processor.tree };

    RadioTest()
    {
        group.setBounds (230, 312, 110, 32);
        group.setButtonNames ({ "Soft", "Hard" });
    }

    // Does no bounds check, so i must be below the number of names currently set.
    juce::ToggleButton& segment (int i) { return *group.getButtons()[i]; }
    // Gives one entry per segment in getButtons order, true where the toggle is on, so a test can
    // compare the whole lit pattern at once.
    std::vector<bool> lit()
    {
        std::vector<bool> result;
        for (auto* b : group.getButtons())
            result.push_back (b->getToggleState());
        return result;
    }
};

TEST_F (RadioTest, SegmentsAreLaidOutInOneRowWithTheirNames)
{
    // Two segments of 53 px with 2 px between them, 0..53 and 55..108, fit inside the 110 px
    // width.
    EXPECT_EQ (segment (0).getBounds(), juce::Rectangle<int> (0, 0, 53, 32));
    EXPECT_EQ (segment (1).getBounds(), juce::Rectangle<int> (55, 0, 53, 32));
    EXPECT_EQ (segment (1).getButtonText(), "Hard");
    EXPECT_EQ (segment (0).getRadioGroupId(), 1000);
    // No segment is lit before a parameter is attached.
    EXPECT_EQ (lit(), (std::vector<bool> { false, false }));
}

TEST_F (RadioTest, FollowsTheParameterWithoutWritingBack)
{
    // Attaching to "two", whose default is index 0 ("Soft"), lights the first segment at once,
    // without a pump.
    group.attachment.setParameterId (twoId);
    EXPECT_EQ (lit(), (std::vector<bool> { true, false }));

    // The normalised 1.0 is written on another thread, and pump gives the message thread time to
    // deliver it to the widget.
    setFromHostThread (processor.parameter (twoId), { 1.0f });
    pump (30);
    EXPECT_EQ (lit(), (std::vector<bool> { false, true }));
    EXPECT_EQ (processor.changes (twoId), 1); // the host's own

    render (group, "radio-hard");
}

TEST_F (RadioTest, ValuesOutsideTheSegmentsChangeNothing)
{
    group.attachment.setParameterId (twoId);

    // 2.0 and 7.5 lie above the two indices, -1 lies below them, and NaN is not finite; each must
    // leave "Soft" lit. The streamed value labels any failure.
    for (auto value : { 2.0f, -1.0f, 7.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        group.parameterChangeCallback (twoId, value);
        EXPECT_EQ (lit(), (std::vector<bool> { true, false })) << value;
    }
}

TEST_F (RadioTest, ClickingASegmentWritesItsIndex)
{
    group.attachment.setParameterId (twoId);

    // The click must write normalised 1.0, both to the parameter and to what the host was told.
    segment (1).triggerClick();
    pump (30);
    EXPECT_FLOAT_EQ (processor.parameter (twoId).getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.lastHostValue (twoId), 1.0f);
    EXPECT_EQ (lit(), (std::vector<bool> { false, true }));

    segment (0).triggerClick();
    pump (30);
    EXPECT_FLOAT_EQ (processor.parameter (twoId).getValue(), 0.0f);
    // The test expects no gesture-begin notifications from either click.
    EXPECT_EQ (processor.begins (twoId), 0);
}

TEST_F (RadioTest, MouseStatesOfTheLitSegmentWriteAgainAndOfAnUnlitOneNothing)
{
    group.attachment.setParameterId (twoId);
    // Zeroes the counters so only writes caused below are counted; lastValue is not reset.
    processor.host.clear();

    segment (1).setState (juce::Button::buttonOver);
    segment (1).setState (juce::Button::buttonNormal);
    // Hovering over and leaving the unlit segment writes nothing.
    EXPECT_EQ (processor.changes (twoId), 0);

    segment (0).setState (juce::Button::buttonOver);
    segment (0).setState (juce::Button::buttonNormal);
    // Each state change on the lit segment writes its index again, so two changes, both with value
    // 0.
    EXPECT_EQ (processor.changes (twoId), 2);
    EXPECT_FLOAT_EQ (processor.lastHostValue (twoId), 0.0f);
}

TEST_F (RadioTest, NewNamesStartUnlitAndWithoutTooltip)
{
    group.attachment.setParameterId (twoId);
    // A tooltip set on the group reaches its segments.
    group.setTooltip ("Sets the punch mode");
    EXPECT_EQ (segment (1).getTooltip(), "Sets the punch mode");

    // The parameter still holds "Soft", yet the replacement segments must all start unlit and
    // without the group's tooltip, while the group keeps its own.
    group.setButtonNames ({ "A", "B", "C" });
    EXPECT_EQ (lit(), (std::vector<bool> { false, false, false }));
    EXPECT_TRUE (segment (0).getTooltip().isEmpty());
    EXPECT_EQ (group.getTooltip(), "Sets the punch mode");

    // Three names: two rows of 16; the first two below.
    EXPECT_EQ (segment (0).getBounds(), juce::Rectangle<int> (0, 16, 53, 16));
    EXPECT_EQ (segment (1).getBounds(), juce::Rectangle<int> (55, 16, 53, 16));
    // The third segment sits alone on the top row.
    EXPECT_EQ (segment (2).getBounds(), juce::Rectangle<int> (0, 0, 53, 16));

    // With no names there are no children, and a later callback must find no segment to touch.
    group.setButtonNames ({});
    EXPECT_EQ (group.getNumChildComponents(), 0);
    group.parameterChangeCallback (twoId, 0.0f); // ignored
}

TEST_F (RadioTest, ALitSegmentIsASolidBlockAndAnUnlitOneAnOutline)
{
    group.attachment.setParameterId (twoId);
    // Also writes radio-soft.png into the artefact folder.
    const auto image = render (group, "radio-soft");

    const auto hilite = ferro::Colours::hilite;
    const auto toolbar = ferro::Colours::toolbar;
    EXPECT_EQ (image.getPixelAt (4, 5), hilite);   // inside the lit block, off its text
    EXPECT_EQ (image.getPixelAt (59, 5), toolbar); // inside the unlit block
    EXPECT_EQ (image.getPixelAt (1, 5).getAlpha(), 0); // the 2 px margin
}

// Calls RadioButtonLAF directly on a 4 px wide button. Its text and tick colours are set to red
// and blue so that any drawn pixel would show, yet every pixel must stay transparent.
TEST (RadioSegment, ASegmentFourPixelsWideDrawsNothing)
{
    korv::RadioButtonLAF laf;
    juce::ToggleButton button ("X");
    button.setBounds (0, 0, 4, 20);
    button.setColour (juce::ToggleButton::textColourId, juce::Colours::red);
    button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::blue);

    // The last argument clears the image to transparent before drawing.
    juce::Image image (juce::Image::ARGB, 4, 20, true);
    {
        // Scoped so the Graphics context is destroyed before the pixels are read.
        juce::Graphics g (image);
        laf.drawToggleButton (g, button, false, false);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
}
} // namespace
