#pragma once

#include "lookandfeel/CustomLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RegWindow;

// The dialog's close button: the embedded glyph at the top-left; a press of any mouse button
// ends the dialog's modal loop at once.
class CloseButton : public juce::Button
{
public:
    CloseButton();
    ~CloseButton() override = default;

    void mouseDown (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    juce::Image image;
    RegWindow* owner = nullptr;
};

// An invisible strip that keeps its window under the mouse while it is held.
class WindowDragger : public juce::Component, public juce::Timer
{
public:
    WindowDragger() = default;
    ~WindowDragger() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;

    // Where the window goes: offset plus mouse position, each truncated toward zero.
    static juce::Point<int> windowPosition (juce::Point<float> offset, juce::Point<float> mouse);

    juce::Component* owner = nullptr;
    juce::Point<float> dragOffset;

private:
    void follow();
};

// The base of the plug-in's modal dialogs: no title bar, always on top, the shared look's
// background, a close button and a dragging strip along the top. Derived dialogs add their
// children to `content`.
class RegWindow : public juce::DialogWindow, public juce::KeyListener, public juce::ComponentListener
{
public:
    RegWindow (std::shared_ptr<CustomLookAndFeel> lookAndFeelToShare, const juce::String& title);
    ~RegWindow() override;

    // The button that Return clicks, also from the text editors now in `content`.
    void setEnterKeyButton (juce::Button* button);

    void userTriedToCloseWindow() override;
    void resized() override;
    void closeButtonPressed() override;
    void componentVisibilityChanged (juce::Component&) override;
    using juce::DialogWindow::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;

    juce::Component content;

protected:
    std::shared_ptr<CustomLookAndFeel> sharedLookAndFeel;

public:
    CloseButton closeButton;
    WindowDragger dragger;

protected:
    juce::Button* enterKeyButton = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegWindow)
};
