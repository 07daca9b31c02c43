/*
 * Builds and drives the modal About window. The constructor centres it, reads the stored update
 * option once into checkEnabled, and lays out the version label, support button and toggle over
 * content. The first visibilityChanged starts at most one update check on the shared
 * UpdateCheckRunner. That check's worker runs runVersionCheck and passes notices to updateBox
 * through a SafePointer, so a page closed in the meantime is skipped. paint draws the title,
 * panel, logo and support text behind the child widgets, and buttonClicked opens the support page
 * or flips the stored option.
 */
#include "about/GUIAboutPage.h"

#include "about/UpdateCheckRunner.h"
#include "core/Enums.h"
#include "platform/MakerAddresses.h"
#include "platform/OpenUrl.h"
#include "widgets/KitImages.h"

#include <cctype>
#include <limits>

namespace
{
// The index into Enums::getSettings() and the key given to Enums::setSetting, so reads and writes
// reach the same stored entry.
constexpr int optionIndex = 1; // "checkforupdates" in the settings store

// Shared by the invisible support button and the underlined link text drawn in paint, so the
// clickable area and the text stay aligned.
const juce::Rectangle<int> supportArea { 394, 526, 143, 32 };
} // namespace

GUIAboutPage::GUIAboutPage (std::shared_ptr<CustomLookAndFeel> look)
    : RegWindow (std::move (look), juce::String ("About ") + JucePlugin_Name),
      checkEnabled (isOptionOn (Enums::getSettings()[optionIndex]))
{
    // Centred on the display under the pointer; without any display the window stays put.
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;

    // With a 1920x1080 user area at the origin this gives (678, 255) for the 563x570 page.
    if (const auto position = centredPosition (displays, juce::Desktop::getMousePosition(), pageWidth, pageHeight))
        setBounds (position->x, position->y, pageWidth, pageHeight);
    else
        setSize (pageWidth, pageHeight);

    content.addAndMakeVisible (updateBox);

    supportButton.setBounds (supportArea);
    supportButton.addListener (this);
    content.addAndMakeVisible (supportButton);

    checkForUpdatesToggle.setBounds (210, 479, 176, 20);
    checkForUpdatesToggle.setButtonText ("Check for updates");
    checkForUpdatesToggle.addListener (this);
    content.addAndMakeVisible (checkForUpdatesToggle);
    // dontSendNotification keeps this initial state from reaching buttonClicked, which would
    // otherwise flip the stored option.
    checkForUpdatesToggle.setToggleState (checkEnabled, juce::dontSendNotification);

    versionLabel.setBounds (222, 155, 119, 22);
    versionLabel.setFont (juce::Font (20.0f));
    versionLabel.setText (juce::String ("Version: ") + JucePlugin_VersionString, juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    content.addAndMakeVisible (versionLabel);
}

GUIAboutPage::~GUIAboutPage()
{
    // A check still running keeps going and finds the box gone; nothing here waits for it.
    supportButton.removeListener (this);
    checkForUpdatesToggle.removeListener (this);
}

void GUIAboutPage::mouseDown (const juce::MouseEvent&)
{
    // Only the dragging strip moves the window.
}

void GUIAboutPage::visibilityChanged()
{
    if (isVisible())
    {
        resized();
        toFront (false);
    }

    // checkStarted is set before the option and runner tests, so only the first visibility change
    // ever tries, even when that attempt finds the option off or no runner.
    if (checkStarted)
        return;

    checkStarted = true;

    if (! checkEnabled)
        return;

    // The runner lives with the plug-in's processors; without one there is nobody to own a worker.
    if (auto runner = UpdateCheckRunner::current())
    {
        // The lambda captures a SafePointer to the box and a copy of the config taken now. A later
        // setConfig therefore does not touch this check, and nothing in the lambda refers to the
        // page itself.
        runner->start ([box = juce::Component::SafePointer<GUIAboutPageUpdateBox> (&updateBox),
                        config = runner->getConfig()] (const std::atomic<bool>& abort)
        {
            runVersionCheck (box, config, abort);
        });
    }
}

void GUIAboutPage::runVersionCheck (juce::Component::SafePointer<GUIAboutPageUpdateBox> box,
                                    const VersionCheckConfig& config, const std::atomic<bool>& abort)
{
    const auto result = VersionChecker::run (config, abort);

    if (! abort)
        GUIAboutPageUpdateBox::postNotices (box, result.notice1, result.notice2);
}

void GUIAboutPage::resized()
{
    RegWindow::resized();
    updateBox.setBounds (34, 295, 495, 167);
}

void GUIAboutPage::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const auto& look = *sharedLookAndFeel;

    g.fillAll (look.backgroundColour);

    // The accent colour and the 38-point font are set only under a CustomLookAndFeel. Otherwise
    // the title uses whatever colour and font the context already holds.
    if (dynamic_cast<CustomLookAndFeel*> (&getLookAndFeel()) != nullptr)
    {
        g.setColour (look.accentColour);
        g.setFont (juce::Font (38.0f));
    }

    g.drawText (JucePlugin_Name, juce::Rectangle<int> (0, 115, width, 38), juce::Justification::centred, true);

    g.setColour (look.panelColour);
    g.fillRect (37, 296, width - 74, 166);

    if (const auto& image = logo(); image.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, juce::Rectangle<int> (width / 2 - 46, 48, 92, 60).toFloat(), juce::RectanglePlacement::centred);
    }

    g.setColour (look.textColour);
    g.setFont (juce::Font (16.0f, juce::Font::underlined));
    g.drawText (korv::platform::supportLinkText(), supportArea, juce::Justification::centred, true);

    g.setColour (look.accentColour);
    g.setFont (juce::Font (16.0f));
    g.drawText ("Need Support?", supportArea.translated (-supportArea.getWidth() - 5, 0), juce::Justification::right, true);
}

void GUIAboutPage::buttonClicked (juce::Button* button)
{
    if (button == &supportButton)
    {
        korv::platform::openUrl (korv::platform::supportPageUrl());
    }
    else if (button == &checkForUpdatesToggle)
    {
        // Derived from the stored value, which starts in step with the toggle.
        const bool wasOn = isOptionOn (Enums::getSettings()[optionIndex]);
        // The toggle has already changed its own state, so this writes the opposite of the stored
        // value rather than reading the toggle. checkEnabled is left as it was, so the new setting
        // applies from the next page.
        Enums::setSetting (optionIndex, wasOn ? "0" : "1");
        repaint();
    }
}

std::optional<juce::Point<int>> GUIAboutPage::centredPosition (const juce::Array<juce::Displays::Display>& displays,
                                                               juce::Point<int> point, int width, int height)
{
    // As juce::Displays::getDisplayForPoint chooses.
    const juce::Displays::Display* chosen = nullptr;
    // Starting at the int maximum lets the first display win the first comparison. With <=, a
    // later display at an equal distance replaces an earlier one.
    auto nearest = std::numeric_limits<int>::max();

    for (const auto& display : displays)
    {
        // A display that contains the point ends the search at once, even when an earlier
        // display's centre was nearer.
        if (display.totalArea.contains (point))
        {
            chosen = &display;
            break;
        }

        const auto distance = display.totalArea.getCentre().getDistanceFrom (point);

        if (distance <= nearest)
        {
            nearest = distance;
            chosen = &display;
        }
    }

    if (chosen == nullptr)
        return std::nullopt;

    const auto area = chosen->userArea;
    // Integer halving rounds toward zero. A window larger than the user area gets a negative
    // offset and overhangs both edges equally.
    return juce::Point<int> (area.getX() + (area.getWidth() - width) / 2, area.getY() + (area.getHeight() - height) / 2);
}

bool GUIAboutPage::isOptionOn (const juce::String& stored)
{
    const auto text = stored.toStdString();
    size_t i = 0;

    // Worked cases: "  -07" skips the space and sign and returns true at the 7. "0x1" stops at the
    // x after one zero and returns false. An empty or non-numeric string returns false.
    while (i < text.size() && std::isspace (static_cast<unsigned char> (text[i])))
        ++i;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (text[i] != '0')
            return true;

    return false;
}

const juce::Image& GUIAboutPage::logo()
{
    // Kept here rather than in JUCE's image cache, which lets go of an unused image after a while.
    static const juce::Image image = juce::ImageFileFormat::loadFrom (DravikData::temp_binary_data_4,
                                                                      (size_t) DravikData::temp_binary_data_4Size);
    return image;
}
