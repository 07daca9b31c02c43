// Real menu, tooltip and alert windows: these need a display (the tests run under Xvfb).
#include "lookandfeel/DrawingHelpers.h"

#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/Fonts.h"
#include "lookandfeel/Rarad_ComboBoxLAF.h"

#include <cmath>

using namespace dravik::test;

namespace
{
// Colours expected in snapshots: the accent for the separator, the highlighted list entry and the
// first alert button; the panel colour inside the tooltip; and the base colour that the hovered
// alert button brightens.
constexpr juce::uint32 accent = 0xffbfa575;
constexpr juce::uint32 panel = 0xff1b1b1b;
constexpr juce::uint32 window = 0xff252526;

// Runs the message loop for the given milliseconds so windows can appear, lay out and paint; menus
// open asynchronously and are only found after this.
void runLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The open menu window: the desktop window whose children are the menu's items.
juce::Component* findMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    // Walks the desktop components from the last one back and matches the showing one whose RTTI
    // name contains "MenuWindow", since that window type is internal to JUCE.
    for (int i = desktop.getNumComponents(); --i >= 0;)
    {
        auto* c = desktop.getComponent (i);

        if (c->isShowing() && juce::String (typeid (*c).name()).contains ("MenuWindow"))
            return c;
    }

    return nullptr;
}

// Item heights of the open menu, top to bottom.
std::vector<int> itemHeights (juce::Component& menuWindow)
{
    // Hidden children are skipped, so the list holds only the rows the menu shows, separators
    // included.
    std::vector<int> heights;

    for (auto* child : menuWindow.getChildren())
        if (child->isVisible())
            heights.push_back (child->getHeight());

    return heights;
}

class WindowsTest : public ::testing::Test
{
protected:
    // Without a primary display every test is skipped; otherwise laf, with its own sans-serif
    // typeface, becomes the default look, so menus, tooltips and alerts all use it.
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        laf.setDefaultSansSerifTypeface (ferro::KVDefaultTypeface());
        juce::LookAndFeel::setDefaultLookAndFeel (&laf);

        // Menus close at once when none of the process's windows has the focus.
        focusHost.setBounds (300, 300, 200, 100);
        // The loop runs once so the host's peer exists before focus is grabbed, and again so the
        // focus change is delivered before a test opens a menu.
        focusHost.setWantsKeyboardFocus (true);
        focusHost.addToDesktop (0);
        focusHost.setVisible (true);
        runLoop (100);
        focusHost.grabKeyboardFocus();
        runLoop (100);
    }

    void TearDown() override
    {
        // Menus are dismissed and the loop run before the default look is cleared, so no menu
        // window is left using laf.
        juce::PopupMenu::dismissAllActiveMenus();
        runLoop (50);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    CustomLookAndFeel laf;
    juce::Component focusHost;
};

TEST_F (WindowsTest, MenuUnderThePlugInLook)
{
    // A normal item, a separator, a text starting with "<b>" and a disabled ticked item; the rows
    // come out 30, 1, 30 and 30 pixels tall.
    juce::PopupMenu menu;
    menu.addItem (1, "Undo");
    menu.addSeparator();
    menu.addItem (2, "<b>Save Preset");
    menu.addItem (3, "Locked", false, true);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ 40, 40, 10, 10 }));
    runLoop (300);

    auto* menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (itemHeights (*menuWindow), (std::vector<int> { 30, 1, 30, 30 }));

    // The first item must be at least as wide as 17 "M"s in a 14-point font, rounded up, however
    // short the item texts are.
    const auto seventeen = (int) std::ceil (juce::Font (14.0f).getStringWidthFloat (juce::String::repeatedString ("M", 17)));
    EXPECT_GE (menuWindow->getChildComponent (0)->getWidth(), seventeen);

    const auto picture = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds());
    saveArtefact (picture, "popup-menu");

    const auto* separator = menuWindow->getChildComponent (1);
    const auto sep = separator->getBoundsInParent();
    // The separator's first row is accent at x + 4, and a pixel five rows above it at x + 2 must
    // be white.
    EXPECT_TRUE (pixelIs (picture, sep.getX() + 4, sep.getY(), accent));
    EXPECT_TRUE (pixelIs (picture, sep.getX() + 2, sep.getY() - 5, 0xffffffff));
}

TEST_F (WindowsTest, ComboBoxListTakesTheComboLook)
{
    // The box's own look, not the default, must style its popup: four 16-pixel rows, with the
    // selected "Mid/Side" (id 2) highlighted.
    drav::Rarad_ComboBoxLAF comboLook;
    juce::Component host;
    juce::ComboBox box;
    box.setLookAndFeel (&comboLook);
    box.addItemList ({ "Stereo", "Mid/Side", "Left", "Right" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);
    host.addAndMakeVisible (box);
    // The host is put on the desktop and the loop run before showPopup, since the popup is placed
    // from the box's position on screen.
    box.setBounds (10, 10, 90, 18);
    host.setBounds (100, 100, 200, 100);
    host.addToDesktop (0);
    host.setVisible (true);
    runLoop (100);

    box.showPopup();
    runLoop (300);

    auto* menuWindow = findMenuWindow();
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (itemHeights (*menuWindow), (std::vector<int> (4, 16)));

    // The list opens with the selected entry highlighted; no tick mark sits in its band.
    const auto picture = menuWindow->createComponentSnapshot (menuWindow->getLocalBounds());
    saveArtefact (magnified (picture, 3), "stereo-mode-list");
    const auto second = menuWindow->getChildComponent (1)->getBoundsInParent();
    // Every pixel from x + 1 to x + 11 on the second row's centre line must be accent.
    for (int x = second.getX() + 1; x < second.getX() + 12; ++x)
        EXPECT_TRUE (pixelIs (picture, x, second.getCentreY(), accent));

    juce::PopupMenu::dismissAllActiveMenus();
    runLoop (50);
    box.setLookAndFeel (nullptr);
}

TEST_F (WindowsTest, TooltipWindowUsesTheLook)
{
    // No parent and a zero delay, so displayTip shows the tip at once.
    juce::TooltipWindow tipWindow (nullptr, 0);
    const juce::Point<int> mouse (200, 200);
    tipWindow.displayTip (mouse, "Output gain");
    runLoop (100);

    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (mouse)->userArea;
    // The window's screen bounds must equal what getTooltipBounds gives for the same text, mouse
    // point and display user area, and the tip is 14 pixels tall.
    EXPECT_EQ (tipWindow.getScreenBounds(), laf.getTooltipBounds ("Output gain", mouse, area));
    EXPECT_EQ (tipWindow.getHeight(), 14);

    const auto picture = tipWindow.createComponentSnapshot (tipWindow.getLocalBounds());
    saveArtefact (magnified (picture, 4), "tooltip-window");
    // (2, 7) lies mid-height in the 14-pixel tip and must be the panel colour.
    EXPECT_TRUE (pixelIs (picture, 2, 7, panel));
    tipWindow.hideTip();
}

TEST_F (WindowsTest, AlertButtonBrightensUnderTheMouse)
{
    // The look creates the alert with "Replace" and "Cancel" buttons and is also set on the window
    // itself.
    std::unique_ptr<juce::AlertWindow> alert (laf.createAlertWindow (
        "Save", "Replace the preset?", "Replace", "Cancel", {}, juce::MessageBoxIconType::NoIcon, 2, nullptr));
    alert->setLookAndFeel (&laf);
    alert->addToDesktop();
    alert->setTopLeftPosition (50, 50);
    alert->setVisible (true);
    runLoop (200);

    std::vector<juce::TextButton*> buttons;
    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (b);
    ASSERT_EQ (buttons.size(), 2u);

    // The pointer moved over the second button, and the move delivered to the window as the
    // system delivers it.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
        buttons[1]->getScreenBounds().getCentre().toFloat());
    // The mouse event through the peer, in the window's coordinates, is what makes JUCE update
    // which component is under the mouse; the buttons are direct children, so their bounds are
    // already in those coordinates.
    auto* peer = alert->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                            buttons[1]->getBounds().getCentre().toFloat(), juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    runLoop (100);
    ASSERT_TRUE (buttons[1]->isMouseOver (false)) << "the pointer did not reach the button";

    const auto picture = alert->createComponentSnapshot (alert->getLocalBounds());
    saveArtefact (picture, "alert-hover");

    const auto first = buttons[0]->getBounds(), second = buttons[1]->getBounds();
    // The first button keeps the accent fill, while the hovered second button must show the base
    // colour brightened by 1.32 and differ from the plain base colour by more than 2.
    EXPECT_TRUE (pixelIs (picture, first.getX() + 3, first.getY() + 3, accent));
    EXPECT_TRUE (pixelIs (picture, second.getX() + 3, second.getY() + 3,
                          juce::Colour (window).withMultipliedBrightness (1.32f).getARGB()));
    EXPECT_FALSE (pixelIs (picture, second.getX() + 3, second.getY() + 3, window, 2));

    alert->setLookAndFeel (nullptr);
}
} // namespace
