#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// The about page's notice area: one row "Check for updates:" with the website link until a check
// delivers its notices, then one or two rows of label and link, side by side when they fit.
class GUIAboutPageUpdateBox : public juce::Component,
                              public juce::Button::Listener,
                              public juce::Timer
{
public:
    // One notice line split at its bracketed address (UTF-8 bytes).
    struct HTMLData
    {
        std::string text;     // before the first '<' or '['
        std::string url;      // up to the next '>' or ']'
        std::string linkText; // the rest

        bool isEmpty() const { return text.empty() && linkText.empty(); }
    };

    GUIAboutPageUpdateBox();
    ~GUIAboutPageUpdateBox() override;

    void resized() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;

    // Fills in the first "<VER>" with the version as a.b.c, then splits the message.
    static void parseHTML (HTMLData& data, int latestVersion, std::string message);

    // From any thread: on the message thread the notices are written into the box, whose timer
    // then shows them. A box destroyed by then is skipped.
    static void postNotices (juce::Component::SafePointer<GUIAboutPageUpdateBox> box,
                             HTMLData newNotice1, HTMLData newNotice2);

    // Pending notices, read only on the message thread.
    HTMLData notice1;
    HTMLData notice2;

    // What the links open. The buttons keep no address of their own: JUCE would open it through
    // a shell.
    std::string link1Url;
    std::string link2Url;

    juce::Label label1;
    juce::Label label2;
    juce::HyperlinkButton link1;
    juce::HyperlinkButton link2;

private:
    void layOutRow (juce::Rectangle<int> row, juce::Label& label, juce::HyperlinkButton& link, bool twoRows);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIAboutPageUpdateBox)
};
