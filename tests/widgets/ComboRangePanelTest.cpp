/*
 * Exercises three widgets bound to a test processor's parameter tree: a combo box, a two-thumb
 * range slider and a plain panel. Each test builds a WidgetProcessor, binds a widget to parameter
 * ids and then drives it in one of two ways. As the user, it sets values with synchronous
 * notification. As the host, it calls setFromHostThread followed by pump, so the message thread
 * delivers the change. The processor's begins, ends and changes counters show whether a write
 * happened and whether a gesture wrapped it, while drawing tests paint into an ARGB image and
 * probe single pixels.
 */
#include "WidgetFixture.h"

#include "lookandfeel/Colours.h"
#include "widgets/Vossel_ComboBox.h"
#include "widgets/Vossel_RangeSlider.h"

using namespace dravik::test;

namespace
{
// One row of the binding table: the parameter id to bind and how many items the box must hold
// afterwards.
struct ComboCase
{
    const char* id;
    int items;
};

// Readable test names in CTest.
void PrintTo (const ComboCase& c, std::ostream* os) { *os << c.id; }

class ComboBinding : public ::testing::TestWithParam<ComboCase>
{
};

TEST_P (ComboBinding, FillsOnlyFromAChoiceParameter)
{
    WidgetProcessor processor;
    korv::Vossel_ComboBox box { processor.tree };
    // Set before binding, so the test shows that binding reads the parameter's current value: the
    // middle of three choices.
    processor.parameter (threeId).setValueNotifyingHost (0.5f); // "B"

    box.setParameterId (GetParam().id);
    // Only the three-choice parameter fills the box; the gain and clip parameters and the unknown
    // id all leave it empty.
    EXPECT_EQ (box.getNumItems(), GetParam().items);

    if (GetParam().items == 3)
    {
        EXPECT_EQ (box.getItemText (2), "C");
        // Item ids are one-based: index 2 carries id 3, so choice index i maps to id i + 1.
        EXPECT_EQ (box.getItemId (2), 3);
        EXPECT_EQ (box.getSelectedId(), 2);
    }
    else
    {
        // An empty box selects nothing, which reads as id 0.
        EXPECT_EQ (box.getSelectedId(), 0);
    }
}

// The name generator uses the id string, so each instance is named after the parameter it binds.
INSTANTIATE_TEST_SUITE_P (Combo, ComboBinding,
                          ::testing::Values (ComboCase { "three", 3 }, ComboCase { "gain", 0 },
                                             ComboCase { "clip", 0 }, ComboCase { "nope", 0 }),
                          [] (const auto& row) { return std::string (row.param.id); });

TEST (Combo, AChoiceIsOneGestureAndFollowsTheHost)
{
    WidgetProcessor processor;
    korv::Vossel_ComboBox box { processor.tree };
    box.setParameterId (threeId);
    // Freshly bound, the box shows the parameter's current choice, the first item.
    EXPECT_EQ (box.getSelectedId(), 1);

    // Picking id 3 writes the last choice, normalised 1.0, inside exactly one begin and end
    // gesture pair.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (processor.parameter (threeId).getValue(), 1.0f);
    EXPECT_EQ (processor.begins (threeId), 1);
    EXPECT_EQ (processor.ends (threeId), 1);

    // A change from another thread reaches the box only once pump lets the message thread run.
    setFromHostThread (processor.parameter (threeId), { 0.5f });
    pump (30);
    EXPECT_EQ (box.getSelectedId(), 2);

    EXPECT_EQ (box.findColour (juce::ComboBox::arrowColourId), korv::Colours::text);
    EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), korv::Colours::transparent);
}

TEST (ComboLook, ThinOutlineAndAnArrowThatTruncatesItsTop)
{
    korv::Vossel_ComboBoxLAF laf;
    juce::ComboBox box;
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::red);

    // At a height of 25 the arrow's top row is 10; at a height of 4 it sits at row 0.
    for (auto [height, top] : { std::pair { 25, 10 }, std::pair { 4, 0 } })
    {
        box.setSize (100, height);
        juce::Image image (juce::Image::ARGB, 100, 30, true);
        {
            juce::Graphics g (image);
            // The image is 30 rows high whatever the box height, so rows below a short box can
            // still be read.
            laf.drawComboBox (g, 100, height, false, 0, 0, 0, 0, box);
        }
        // The arrow spans x 84..92 and rows top..top+5; its middle column is red near the top.
        EXPECT_GT (image.getPixelAt (88, top).getRed(), 100) << height;
        EXPECT_EQ (image.getPixelAt (88, top + 5).getAlpha(), 0) << height;
        EXPECT_EQ (image.getPixelAt (50, height / 2).getAlpha(), 0) << height; // no fill
    }

    juce::Label label;
    box.setSize (120, 24);
    laf.positionComboBoxText (box, label);
    // For a 120-wide box the label starts 5 px in and stops 10 px short of the right edge: 5 + 105
    // = 110.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (5, 0, 105, 24));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_FLOAT_EQ (laf.getComboBoxFont (box).getHeight(), 13.0f);

    // A picture of a box in the kit's look, on a light ground as the kit's colours expect.
    box.setColour (juce::ComboBox::textColourId, juce::Colours::black);
    // Ids start at 1, so id 2 selects "mid".
    box.addItemList ({ "stereo", "mid", "side" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setLookAndFeel (&laf);
    render (box, "combo-kit-look", juce::Colours::white);
    // Detaches the look so the box no longer refers to it.
    box.setLookAndFeel (nullptr);
}

// Stores 0.2 and 0.6 before binding and clears the host log, so each test starts with no recorded
// writes.
struct RangeTest : ::testing::Test
{
    WidgetProcessor processor;
    korv::Vossel_RangeSlider slider { processor.tree };

    RangeTest()
    {
        slider.setBounds (0, 0, 200, 20);
        processor.parameter (amountId).setValueNotifyingHost (0.2f);
        processor.parameter (freqId).setValueNotifyingHost (0.6f);
        // Drops the two setup writes from the counters before the slider is bound.
        processor.host.clear();
        slider.setParameterIds (amountId, freqId);
    }
};

TEST_F (RangeTest, ShowsBothParametersAfterBindingWithoutWriting)
{
    EXPECT_NEAR (slider.getMinValue(), 0.2, 1.0e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.6, 1.0e-5);
    // Binding only reads: neither parameter receives a write.
    EXPECT_EQ (processor.changes (amountId) + processor.changes (freqId), 0);
}

TEST_F (RangeTest, AUserChangeOfOneThumbWritesBothWithoutGestures)
{
    // Moving only the upper thumb still writes the lower one's parameter, unchanged at 0.2, so
    // each gets exactly one change.
    slider.setMaxValue (0.7, juce::sendNotificationSync);

    EXPECT_EQ (processor.changes (amountId), 1);
    EXPECT_EQ (processor.changes (freqId), 1);
    EXPECT_NEAR (processor.parameter (amountId).getValue(), 0.2f, 1.0e-6f);
    EXPECT_NEAR (processor.parameter (freqId).getValue(), 0.7f, 1.0e-5f);
    EXPECT_EQ (processor.begins (amountId) + processor.begins (freqId), 0);
}

TEST_F (RangeTest, AHostPushMovesTheOtherThumbOnlyOnScreenUntilTheNextUserChange)
{
    // The host raises the lower parameter above the upper one's 0.6.
    setFromHostThread (processor.parameter (amountId), { 0.8f });
    pump (30);

    EXPECT_NEAR (slider.getMinValue(), 0.8, 1.0e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.8, 1.0e-6); // pushed up
    // The upper parameter keeps 0.6 and is not written; only its thumb on screen is pushed.
    EXPECT_NEAR (processor.parameter (freqId).getValue(), 0.6f, 1.0e-5f);
    EXPECT_EQ (processor.changes (freqId), 0);

    // The next user change writes both parameters from the thumbs: the lower keeps the host's 0.8
    // and the upper takes 0.9.
    slider.setMaxValue (0.9, juce::sendNotificationSync);
    EXPECT_NEAR (processor.parameter (amountId).getValue(), 0.8f, 1.0e-6f);
    EXPECT_NEAR (processor.parameter (freqId).getValue(), 0.9f, 1.0e-5f);
}

TEST (RangeUnbound, AnUnboundThumbIsNeitherWrittenNorMoved)
{
    WidgetProcessor processor;
    korv::Vossel_RangeSlider slider { processor.tree };
    // The lower id matches no parameter; the upper thumb binds to gain.
    slider.setParameterIds ("nope", gainId);
    // The bound thumb shows gain's current value.
    EXPECT_DOUBLE_EQ (slider.getMaxValue(), 0.5);

    // Moving the unbound lower thumb writes only the bound upper parameter, once; amount and freq
    // stay untouched.
    slider.setMinValue (0.1, juce::sendNotificationSync);
    EXPECT_EQ (processor.changes (gainId), 1);
    for (auto id : { amountId, freqId })
        EXPECT_EQ (processor.changes (id), 0);
}

TEST (Panel, FillsARoundedRectangleInItsBackgroundColour)
{
    korv::Vossel_Component panel;
    panel.setBounds (0, 0, 40, 20);
    // The default panel is white at its corner and centre.
    const auto plain = render (panel, "panel-default");
    EXPECT_EQ (plain.getPixelAt (0, 0), juce::Colours::white); // square corners
    EXPECT_EQ (plain.getPixelAt (20, 10), juce::Colours::white);

    panel.setColour (korv::Vossel_Component::backgroundColourId, ferro::Colours::toolbar);
    panel.setCornerRadius (4);
    const auto rounded = render (panel, "panel-rounded");
    // The same default render leaves this corner transparent, so the white above is the panel's
    // own fill and not the ground.
    EXPECT_EQ (rounded.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (rounded.getPixelAt (20, 10), ferro::Colours::toolbar);
    // With a radius of 4 the curve meets the top edge at x 4, so this pixel is filled.
    EXPECT_EQ (rounded.getPixelAt (4, 0), ferro::Colours::toolbar);
    // Pins the colour id's numeric value.
    EXPECT_EQ ((int) korv::Vossel_Component::backgroundColourId, 0x2000000);
}
} // namespace
