#pragma once

#include "about/GUIAboutPageUpdateBox.h"
#include "about/VersionChecker.h"
#include "widgets/BlankButton.h"
#include "widgets/RegWindow.h"

#include <atomic>
#include <optional>

// The modal "About" window: name, version, logo, the update notices, the "Check for updates"
// option and the support link. Its owner runs it with runModalLoop() and destroys it after.
// The update check starts when the page is first shown, and only while the option is on; it
// runs on the process's UpdateCheckRunner and never holds the page up.
class GUIAboutPage : public RegWindow, public juce::Button::Listener
{
public:
    static constexpr int pageWidth = 563;
    static constexpr int pageHeight = 570;

    explicit GUIAboutPage (std::shared_ptr<CustomLookAndFeel> look);
    ~GUIAboutPage() override;

    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    // The worker's body: one check, then its notices to the box on the message thread, unless
    // the check was stopped. The box may be gone by then; its result is then dropped.
    static void runVersionCheck (juce::Component::SafePointer<GUIAboutPageUpdateBox> box,
                                 const VersionCheckConfig& config, const std::atomic<bool>& abort);

    // The top-left corner that centres a window of this size in the user area of the display
    // containing the point, or else of the display whose centre is nearest; none without displays.
    static std::optional<juce::Point<int>> centredPosition (const juce::Array<juce::Displays::Display>& displays,
                                                            juce::Point<int> point, int width, int height);

    // The stored option read the way atoi reads it (leading space, sign, digits), without its
    // overflow: only whether the number is zero matters.
    static bool isOptionOn (const juce::String& stored);

    // The maker's logo, decoded on first use and kept for the rest of the process.
    static const juce::Image& logo();

    bool checkStarted = false;
    juce::Label versionLabel;
    GUIAboutPageUpdateBox updateBox;
    juce::ToggleButton checkForUpdatesToggle;
    BlankButton supportButton;

private:
    // The option as the page opened: switched on, it counts from the next page.
    const bool checkEnabled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GUIAboutPage)
};
