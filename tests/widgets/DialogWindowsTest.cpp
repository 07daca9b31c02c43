// The dialog base as a real window: these need a display (the tests run under Xvfb).
#include "WidgetFixture.h"

#include "widgets/RegWindow.h"

using namespace dravik::test;

namespace
{
// Builds the real dialog window with a shared custom look and skips every test when there is no
// primary display.
struct DialogTest : ::testing::Test
{
    void SetUp() override
    {
        // Without a display there is nothing to put a top-level window on, so the test skips
        // instead of failing.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        // The window receives the shared look, which the fixture keeps alive while the window
        // exists.
        window = std::make_unique<RegWindow> (laf, "Dialog");
        window->setBounds (200, 150, 400, 300);
    }

    void TearDown() override
    {
        // Destroys the window first, then pumps, so messages it left queued are handled before the
        // next test starts.
        window.reset();
        pump (30);
    }

    // Runs the dialog's modal loop; `action` runs inside it. A loop still running after two
    // seconds is ended with 99, so a dialog that does not close fails instead of hanging.
    int runWith (std::function<void()> action)
    {
        // A safe pointer becomes null if the window is deleted, so a late watchdog never touches a
        // freed window.
        juce::Component::SafePointer<RegWindow> safe (window.get());
        // Fires 100 ms later, after runModalLoop below has entered its loop, so the action runs
        // inside the loop.
        soon.start (100, std::move (action));
        watchdog.start (2000, [safe] {
            if (safe != nullptr && safe->isCurrentlyModal())
                safe->exitModalState (99);
        });
        // Blocks until exitModalState; the code returned is the dialog's own result or the
        // watchdog's 99.
        return window->runModalLoop();
    }

    // A call after a delay that goes with the fixture when it has not fired yet
    // (JUCE's callAfterDelay would stay pending, and leak, past the test).
    struct Delayed : juce::Timer
    {
        void start (int ms, std::function<void()> f) { call = std::move (f); startTimer (ms); }
        // Stopping before the call makes each start fire a single time.
        void timerCallback() override { stopTimer(); call(); }
        std::function<void()> call;
    };

    // Declared before window, so the window is destroyed first and the look outlives every
    // component that uses it.
    std::shared_ptr<CustomLookAndFeel> laf = std::make_shared<CustomLookAndFeel>();
    std::unique_ptr<RegWindow> window;
    // Declared after window, so both timers are destroyed, and therefore stopped, before the
    // window is.
    Delayed soon, watchdog;
};

TEST_F (DialogTest, HasNoTitleBarAndItsControlsAlongTheTop)
{
    // The dialog draws its own controls in place of a title bar and stays above other windows.
    EXPECT_EQ (window->getTitleBarHeight(), 0);
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_EQ (&window->getLookAndFeel(), laf.get());
    EXPECT_EQ (window->getContentComponent(), &window->content);
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff252526));

    EXPECT_EQ (window->closeButton.getName(), "CloseButton");
    // A 42 px square close button sits at the top left; the drag strip fills the rest of the 42 px
    // band, 400 - 42 = 358 wide.
    EXPECT_EQ (window->closeButton.getBounds(), juce::Rectangle<int> (0, 0, 42, 42));
    EXPECT_EQ (window->dragger.getBounds(), juce::Rectangle<int> (42, 0, 400 - 42, 42));
    EXPECT_TRUE (window->closeButton.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // A child a derived dialog adds later at the top-left stays under the close button.
    juce::Component later;
    later.setBounds (0, 0, 100, 100);
    window->content.addAndMakeVisible (later);
    // A higher child index paints later and is hit first, so the close button stays above a child
    // added after it.
    EXPECT_GT (window->content.getIndexOfChildComponent (&window->closeButton),
               window->content.getIndexOfChildComponent (&later));
    window->content.removeChildComponent (&later);
}

class CloseOnPress : public DialogTest, public ::testing::WithParamInterface<juce::ModifierKeys::Flags>
{
};

TEST_P (CloseOnPress, APressOfAnyButtonEndsTheLoopWithZero)
{
    const auto result = runWith ([this] {
        // Presses the middle of the 42 px button, at (20, 20), with whichever mouse button the row
        // names.
        window->closeButton.mouseDown (mouseAt (window->closeButton, { 20.0f, 20.0f }, juce::ModifierKeys (GetParam())));
    });
    // A result of 0 rather than the watchdog's 99 shows that the press itself ended the loop.
    EXPECT_EQ (result, 0);
}

INSTANTIATE_TEST_SUITE_P (Dialog, CloseOnPress,
                          ::testing::Values (juce::ModifierKeys::leftButtonModifier,
                                             juce::ModifierKeys::rightButtonModifier,
                                             juce::ModifierKeys::middleButtonModifier));

struct EscapeCase
{
    const char* name;
    int mods;
    int result; // 0: closed by Escape; 99: still open
};

// Readable test names in CTest.
void PrintTo (const EscapeCase& c, std::ostream* os) { *os << c.name; }

class EscapeKey : public DialogTest, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P (EscapeKey, ClosesOnlyWithoutModifiers)
{
    const auto result = runWith ([this] {
        // Calls keyPressed on the window directly, with the row's modifiers.
        window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (GetParam().mods), 0));
    });
    // Modified presses are ignored, so only the watchdog ends those loops, and they return 99.
    EXPECT_EQ (result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P (Dialog, EscapeKey,
                          ::testing::Values (EscapeCase { "plain", 0, 0 },
                                             EscapeCase { "shift", juce::ModifierKeys::shiftModifier, 99 },
                                             EscapeCase { "ctrl", juce::ModifierKeys::ctrlModifier, 99 },
                                             EscapeCase { "alt", juce::ModifierKeys::altModifier, 99 }),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (DialogTest, TheOperatingSystemsCloseRequestEndsTheLoopWithZero)
{
    // Closing through the operating system returns 0, the same as the close button.
    EXPECT_EQ (runWith ([this] { window->userTriedToCloseWindow(); }), 0);
}

struct ReturnCase
{
    const char* name;
    int mods;
    // Whether a default button is set for the row.
    bool withDefault;
    // What keyPressed must return; a consumed press must also click the button once.
    bool consumed;
};

// Readable test names in CTest.
void PrintTo (const ReturnCase& c, std::ostream* os) { *os << c.name; }

class ReturnKey : public DialogTest, public ::testing::WithParamInterface<ReturnCase>
{
};

TEST_P (ReturnKey, ClicksTheDefaultButtonOnlyWithoutModifiers)
{
    const auto& c = GetParam();
    juce::TextButton ok ("OK");
    int clicks = 0;
    ok.onClick = [&] { ++clicks; };

    if (c.withDefault)
        window->setEnterKeyButton (&ok);

    // The key arrives as if it came from the content component.
    const auto consumed = window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys (c.mods), 0),
                                              &window->content);
    // TextButton delivers its click asynchronously, so pending messages run before the clicks are
    // counted.
    pump (30);

    EXPECT_EQ (consumed, c.consumed);
    EXPECT_EQ (clicks, c.consumed ? 1 : 0);
    // Cleared before ok goes out of scope, so the window keeps no pointer to a destroyed button.
    window->setEnterKeyButton (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Dialog, ReturnKey,
                          ::testing::Values (ReturnCase { "plain", 0, true, true },
                                             ReturnCase { "noDefault", 0, false, false },
                                             ReturnCase { "shift", juce::ModifierKeys::shiftModifier, true, false },
                                             ReturnCase { "ctrl", juce::ModifierKeys::ctrlModifier, true, false },
                                             ReturnCase { "alt", juce::ModifierKeys::altModifier, true, false },
                                             ReturnCase { "command", juce::ModifierKeys::commandModifier, true, false }),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST_F (DialogTest, ReturnInATextEditorClicksTheDefaultButton)
{
    juce::TextEditor editor;
    // The editor is already a child when the default button is set; setting the button gives the
    // editor a Return handler.
    window->content.addAndMakeVisible (editor);
    juce::TextButton ok ("OK");
    int clicks = 0;
    ok.onClick = [&] { ++clicks; };

    window->setEnterKeyButton (&ok);
    ASSERT_TRUE (editor.onReturnKey != nullptr);
    // Calling the handler directly acts as Return typed in the editor.
    editor.onReturnKey();
    pump (30);
    EXPECT_EQ (clicks, 1);

    window->setEnterKeyButton (nullptr);
    // The handler stays set but clicks nothing once the default button is cleared.
    editor.onReturnKey();
    pump (30);
    EXPECT_EQ (clicks, 1);
    // Removed before the editor is destroyed at the end of scope.
    window->content.removeChildComponent (&editor);
}

struct DragCase
{
    float offsetX, offsetY, mouseX, mouseY;
    int x, y;
};

// Readable test names in CTest.
void PrintTo (const DragCase& c, std::ostream* os) { *os << c.x << ", " << c.y; }

class DragArithmetic : public ::testing::TestWithParam<DragCase>
{
};

TEST_P (DragArithmetic, OffsetPlusMouseTruncatedTowardZero)
{
    const auto& c = GetParam();
    // windowPosition adds offset and mouse, then truncates toward zero: row 3 gives -50.75 + 300 =
    // 249.25, so 249, and row 4 gives -60.5 + 10 = -50.5, so -50 and not the floor -51.
    EXPECT_EQ (WindowDragger::windowPosition ({ c.offsetX, c.offsetY }, { c.mouseX, c.mouseY }),
               juce::Point<int> (c.x, c.y));
}

INSTANTIATE_TEST_SUITE_P (Dialog, DragArithmetic,
                          ::testing::Values (DragCase { -50.0f, -10.0f, 300.0f, 200.0f, 250, 190 },
                                             DragCase { -50.25f, -10.5f, 300.5f, 200.75f, 250, 190 },
                                             DragCase { -50.75f, -10.0f, 300.0f, 200.9f, 249, 190 },
                                             DragCase { -60.5f, -20.75f, 10.0f, 0.5f, -50, -20 },
                                             DragCase { -0.5f, -0.25f, 0.0f, 0.0f, 0, 0 }),
                          [] (const auto& row) { return "row" + std::to_string (row.index); });

TEST_F (DialogTest, AHeldStripKeepsTheWindowUnderTheMouseUntilReleased)
{
    // The window must be on screen before pointer positions mean anything for it.
    window->setVisible (true);
    pump (100);
    auto& desktop = juce::Desktop::getInstance();
    desktop.setMousePosition ({ 300, 160 });
    pump (100);

    const auto mouse = desktop.getMainMouseSource().getRawScreenPosition();
    // Some displays ignore setMousePosition, and without a moving pointer the drag can't be seen.
    if (mouse.roundToInt() != juce::Point<int> (300, 160))
        GTEST_SKIP() << "the display does not move its pointer";

    const auto start = window->getPosition();
    // A press on the strip starts following the pointer, which then moves by (50, 30).
    window->dragger.mouseDown (mouseAt (window->dragger, { 10.0f, 10.0f }, leftButton));
    desktop.setMousePosition ({ 350, 190 }); // no drag event: the timer follows
    // Gives the dragger's timer time to see the new pointer position.
    pump (350);
    EXPECT_EQ (window->getPosition(), start + juce::Point<int> (50, 30));

    window->dragger.mouseUp (mouseAt (window->dragger, { 10.0f, 10.0f }, leftButton));
    // After release the pointer moves again, but the window must stay where the drag left it.
    desktop.setMousePosition ({ 400, 400 });
    pump (250);
    EXPECT_EQ (window->getPosition(), start + juce::Point<int> (50, 30));
}

TEST_F (DialogTest, TheCloseGlyphIsFaintAndBrightensUnderTheMouse)
{
    struct Case
    {
        bool highlighted, down;
        float opacity;
    };

    // Highlight sets 0.7 whether or not the button is down; a press alone dims the resting 0.4 to
    // 0.3.
    for (auto c : { Case { false, false, 0.4f }, Case { true, false, 0.7f }, Case { false, true, 0.3f },
                    Case { true, true, 0.7f } })
    {
        juce::Image image (juce::Image::ARGB, 42, 42, true);
        {
            juce::Graphics g (image);
            window->closeButton.paintButton (g, c.highlighted, c.down);
        }
        // The centre pixel's alpha follows the opacity within 3 levels: 0.4 gives about 102.
        EXPECT_NEAR (image.getPixelAt (21, 21).getAlpha(), 255.0f * c.opacity, 3.0f);
    }

    window->content.setSize (400, 300);
    // Content is sized to the window so the rendered picture shows the whole dialog.
    render (*window, "dialog-base", juce::Colours::black);
}
} // namespace
