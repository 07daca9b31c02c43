/*
 * A borderless modal dialog frame that shows `content` without owning it, with the close glyph and
 * a dragging strip along its top. Every way out ends the modal loop with 0: the glyph, Escape, or
 * the window's own close request. The dragger records the window's offset from the mouse on press,
 * then repositions the window on each drag event and on a 100 ms timer until release. Return
 * clicks a chosen button through the window's key listener and through the text editors present
 * when that button is set.
 */
#include "widgets/RegWindow.h"

#include "widgets/KitImages.h"

CloseButton::CloseButton() : juce::Button ("CloseButton") {}

void CloseButton::mouseDown (const juce::MouseEvent&)
{
    // The press alone closes: no release, no click.
    if (owner != nullptr)
        owner->exitModalState (0);
}

void CloseButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    if (! image.isValid() || g.getClipBounds().isEmpty())
        return;

    // Highlighted wins over down: 0.7 under the mouse, 0.3 when pressed without hover, 0.4 at
    // rest.
    g.setOpacity (isHighlighted ? 0.7f : (isDown ? 0.3f : 0.4f));
    g.drawImageAt (image, 0, 0);
}

WindowDragger::~WindowDragger() { stopTimer(); }

juce::Point<int> WindowDragger::windowPosition (juce::Point<float> offset, juce::Point<float> mouse)
{
    // Offset (-30.5, -10.2) and mouse (400.7, 300.9) give (370, 290).
    return { (int) (offset.x + mouse.x), (int) (offset.y + mouse.y) };
}

void WindowDragger::mouseDown (const juce::MouseEvent&)
{
    if (owner == nullptr)
        return;

    // Taken against the mouse's raw screen position, so each later position needs only the current
    // mouse position, however far the window has moved.
    dragOffset = owner->getPosition().toFloat() - juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition();
    // The timer keeps the window following even when no drag event arrives; mouseUp and the
    // destructor stop it.
    startTimer (100);
}

void WindowDragger::mouseDrag (const juce::MouseEvent&) { follow(); }

void WindowDragger::mouseUp (const juce::MouseEvent&) { stopTimer(); }

void WindowDragger::timerCallback() { follow(); }

void WindowDragger::follow()
{
    if (owner == nullptr)
        return;

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getRawScreenPosition();
    // Only the position changes; the window keeps its size.
    owner->setBounds (owner->getBounds().withPosition (windowPosition (dragOffset, mouse)));
}

// The two flags let Escape trigger closeButtonPressed and put the window on the desktop at once.
RegWindow::RegWindow (std::shared_ptr<CustomLookAndFeel> lookAndFeelToShare, const juce::String& title)
    : juce::DialogWindow (title, lookAndFeelToShare->backgroundColour, true, true, 1.0f),
      sharedLookAndFeel (std::move (lookAndFeelToShare))
{
    closeButton.image = juce::ImageCache::getFromMemory (DravikData::temp9, DravikData::temp9Size);
    closeButton.owner = this;
    // A glyph that failed to load leaves a 0 x 0 button, and the dragger then spans the whole top.
    closeButton.setSize (closeButton.image.isValid() ? closeButton.image.getWidth() : 0,
                         closeButton.image.isValid() ? closeButton.image.getHeight() : 0);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setAlwaysOnTop (true);

    dragger.owner = this;
    dragger.setAlwaysOnTop (true);

    setLookAndFeel (sharedLookAndFeel.get());
    setAlwaysOnTop (true);

    // Registered before content is set, so later visibility changes of content raise the window.
    content.addComponentListener (this);
    setTitleBarHeight (0);
    content.setSize (1, 1);
    // With the second argument true the window takes the 1 x 1 size now and follows each later
    // size change of content.
    setContentNonOwned (&content, true);

    content.addAndMakeVisible (closeButton);
    content.addAndMakeVisible (dragger);

    addKeyListener (this);
}

RegWindow::~RegWindow()
{
    removeKeyListener (this);
    content.removeComponentListener (this);
    clearContentComponent(); // never deletes `content`: it is not owned
    // Cleared before the sharedLookAndFeel member gives up its reference to the look.
    setLookAndFeel (nullptr);
}

void RegWindow::setEnterKeyButton (juce::Button* button)
{
    enterKeyButton = button;

    // Only editors directly inside content at this call get the handler; editors added later do
    // not.
    for (auto* child : content.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            editor->onReturnKey = [this] {
                // The button is read at press time, so a later call that sets null also disables
                // Return in these editors.
                if (enterKeyButton != nullptr)
                    enterKeyButton->triggerClick();
            };
}

void RegWindow::userTriedToCloseWindow() { closeButtonPressed(); }

void RegWindow::resized()
{
    juce::DialogWindow::resized();
    closeButton.setTopLeftPosition (0, 0);
    // With a 400 px window and the 42 x 42 glyph, the strip is (42, 0, 358, 42).
    dragger.setBounds (closeButton.getRight(), 0, getWidth() - closeButton.getRight(), closeButton.getHeight());
}

void RegWindow::closeButtonPressed() { exitModalState (0); }

// Any show or hide of content brings the window to the front and gives it focus.
void RegWindow::componentVisibilityChanged (juce::Component&) { toFront (true); }

bool RegWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();

    // Only a bare Return is consumed; with a modifier held, or with no button set, returning false
    // passes the key on.
    if (key.getKeyCode() == juce::KeyPress::returnKey && ! mods.isShiftDown() && ! mods.isCtrlDown()
        && ! mods.isAltDown() && ! mods.isCommandDown() && enterKeyButton != nullptr)
    {
        enterKeyButton->triggerClick();
        return true;
    }

    return false;
}
