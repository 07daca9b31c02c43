/*
 * Tests the Vossel buttons against the WidgetProcessor fixture. The toggle is bound by parameter
 * id to processor.tree and is checked for its name, its following of host values, rebinding, and
 * click gestures that the tree's undo manager can revert. The image-mode text button is drawn
 * through its look-and-feel and checked pixel by pixel to see which image was chosen, whether it
 * resizes, and its default colours. pump runs the message loop so that asynchronous updates arrive
 * before each check.
 */
#include "WidgetFixture.h"

#include "widgets/Vossel_Buttons.h"

using namespace dravik::test;

namespace
{
struct ToggleTest : ::testing::Test
{
    WidgetProcessor processor;
    // Constructed against the processor's tree; a parameter is attached later through
    // setParameterId.
    korv::Vossel_ToggleButton toggle { processor.tree };

    ToggleTest() { toggle.setBounds (0, 0, 60, 20); }
};

TEST_F (ToggleTest, AnUnknownIdLeavesAPlainToggle)
{
    // With an unknown id there is no binding, so a click flips only the button itself.
    toggle.setParameterId ("nope");
    EXPECT_TRUE (toggle.getButtonText().isEmpty());
    EXPECT_FALSE (toggle.getToggleState());

    toggle.triggerClick();
    pump (30);

    EXPECT_TRUE (toggle.getToggleState());
    for (auto id : { clipId, soloId })
        EXPECT_EQ (processor.changes (id), 0);
}

TEST_F (ToggleTest, RebindingTakesTheNewNameAndFollowsOnlyTheNewParameter)
{
    toggle.setParameterId (clipId);
    EXPECT_EQ (toggle.getButtonText(), "soft clip");

    // Solo is made 1 before the rebind, so the toggle must show it as soon as it is bound.
    processor.parameter (soloId).setValueNotifyingHost (1.0f);
    processor.host.clear();
    toggle.setParameterId (soloId);
    EXPECT_EQ (toggle.getButtonText(), "solo");
    EXPECT_TRUE (toggle.getToggleState());

    // The state the new binding shows is not written into the old parameter.
    pump (30);
    EXPECT_EQ (processor.parameter (clipId).getValue(), 0.0f);
    EXPECT_EQ (processor.changes (clipId), 0);
    EXPECT_EQ (processor.begins (clipId), 0);
    EXPECT_EQ (processor.parameter (soloId).getValue(), 1.0f);
    EXPECT_EQ (processor.changes (soloId), 0);

    toggle.setParameterId ("nope"); // keeps the binding
    EXPECT_EQ (toggle.getButtonText(), "solo");

    // Moving clip through 0 and back must not turn the toggle off; it stays on only because solo
    // is still 1.
    processor.parameter (clipId).setValueNotifyingHost (0.0f);
    processor.parameter (clipId).setValueNotifyingHost (1.0f);
    pump (30);
    EXPECT_TRUE (toggle.getToggleState());

    processor.parameter (soloId).setValueNotifyingHost (0.0f);
    pump (30);
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (ToggleTest, HostValuesFromHalfUpTurnItOn)
{
    toggle.setParameterId (clipId);

    // A bool parameter keeps the host's raw normalised value; the button reads 0.5 and up as on.
    for (auto [value, on] : { std::pair { 0.7f, true }, std::pair { 0.3f, false }, std::pair { 0.5f, true } })
    {
        // Sent from a thread other than the message thread, as a host would. The pump delivers the
        // change to the toggle.
        setFromHostThread (processor.parameter (clipId), { value });
        pump (30);
        EXPECT_EQ (toggle.getToggleState(), on) << value;
    }
}

TEST_F (ToggleTest, AClickIsOneGestureThatTheTreesUndoReverts)
{
    toggle.setParameterId (clipId);
    // Cleared so that the only transaction to undo is the click.
    processor.undoManager.clearUndoHistory();

    toggle.triggerClick();
    pump (30);

    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_FLOAT_EQ (processor.parameter (clipId).getValue(), 1.0f);
    EXPECT_EQ (processor.begins (clipId), 1);
    EXPECT_EQ (processor.ends (clipId), 1);

    pump (600); // the tree's timer moves the change into its undo manager
    ASSERT_TRUE (processor.undoManager.canUndo());
    // Undo restores clip to 0, and the toggle follows it back off.
    processor.undoManager.undo();
    pump (30);

    EXPECT_FLOAT_EQ (processor.parameter (clipId).getValue(), 0.0f);
    EXPECT_FALSE (toggle.getToggleState());
}

// Image mode: one solid colour per image, so the drawn colour tells which one was chosen.
juce::Image solid (juce::Colour c, int w = 40, int h = 20)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), c);
    return image;
}

struct ImageCase
{
    const char* name;
    bool highlighted, down;
    // The ARGB value every sampled pixel must have.
    juce::uint32 expected;
};

// Readable test names in CTest.
void PrintTo (const ImageCase& c, std::ostream* os) { *os << c.name; }

class TextButtonImages : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P (TextButtonImages, PressedWinsOverHighlightedAndTheTextIsNeverDrawn)
{
    const auto& c = GetParam();
    korv::Vossel_TextButton button;
    button.setBounds (5, 6, 80, 30);
    auto normal = solid (juce::Colours::red), down = solid (juce::Colours::lime), over = solid (juce::Colours::blue);
    // With false, the button keeps its bounds; with true, as in a later test, it takes the normal
    // image's size.
    button.setImages (normal, down, over, false);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (5, 6, 80, 30));

    juce::Image image (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (image);
        // Draws what a repaint would, with the case's highlighted and down flags passed straight
        // in.
        button.getLookAndFeel().drawButtonBackground (g, button, juce::Colours::white, c.highlighted, c.down);
        button.getLookAndFeel().drawButtonText (g, button, c.highlighted, c.down);
    }

    // The image fills the whole button, stretched; no text over it.
    for (int y = 0; y < 30; y += 3)
        for (int x = 0; x < 80; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), c.expected) << x << ", " << y;
}

// Red is normal, blue is over and lime is down. In downAndOver, lime shows that the down image
// wins over the highlighted one.
INSTANTIATE_TEST_SUITE_P (TextButton, TextButtonImages,
                          ::testing::Values (ImageCase { "normal", false, false, 0xffff0000 },
                                             ImageCase { "over", true, false, 0xff0000ff },
                                             ImageCase { "down", false, true, 0xff00ff00 },
                                             ImageCase { "downAndOver", true, true, 0xff00ff00 }),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (TextButton, PressedStateDrawsTheDownImage)
{
    korv::Vossel_TextButton button;
    button.setBounds (0, 0, 40, 20);
    auto normal = solid (juce::Colours::red), down = solid (juce::Colours::lime), over = solid (juce::Colours::blue);
    button.setImages (normal, down, over, true);

    // Here the state is set on the button itself rather than passed as flags, and render draws the
    // button from that state.
    button.setState (juce::Button::buttonDown);
    EXPECT_EQ (render (button, "textbutton-pressed").getPixelAt (20, 10).getARGB(), 0xff00ff00u);
    // Puts the button back into the normal state before it is destroyed.
    button.setState (juce::Button::buttonNormal);
}

TEST (TextButton, ResizesToTheNormalImageAndANullImageShowsNothingButStillClicks)
{
    korv::Vossel_TextButton button;
    button.setBounds (7, 9, 100, 100);
    auto normal = solid (juce::Colours::red, 40, 20), down = solid (juce::Colours::lime);
    juce::Image over;
    button.setImages (normal, down, over, true);
    // The resize took the size of the normal image, 40 by 20, and dropped the 100 by 100 that was
    // set earlier.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (7, 9, 40, 20));

    juce::Image image (juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g (image);
        // Drawing highlighted picks the null over image, which paints nothing, so the pixel stays
        // transparent.
        button.getLookAndFeel().drawButtonText (g, button, true, false);
    }
    EXPECT_EQ (image.getPixelAt (20, 10).getAlpha(), 0);

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // Clicks still reach onClick even though nothing is drawn.
    button.triggerClick();
    pump (30);
    EXPECT_EQ (clicks, 1);
}

TEST (TextButton, StartsInTheKitsColoursWithoutALookOfItsOwn)
{
    juce::LookAndFeel_V4 fallback;
    // The button has no look-and-feel of its own, so it must resolve to this default.
    juce::LookAndFeel::setDefaultLookAndFeel (&fallback);
    {
        korv::Vossel_TextButton button;
        EXPECT_EQ (button.getButtonText(), "Vossel_TextButton");
        EXPECT_EQ (&button.getLookAndFeel(), &fallback);
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00000000));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff000000));
    }
    // The fallback is a local object that is about to be destroyed, so the default is cleared and
    // no later component holds a pointer to it.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}
} // namespace
