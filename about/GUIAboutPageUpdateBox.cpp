/*
 * Shows the About page's update notices. Until notices arrive it holds one row: the "Check for
 * updates:" label with the maker's website link. postNotices, which can be called from a worker,
 * moves two parsed notices onto the message thread. There they are stored, and a one-shot timer
 * applies them to the labels and links and lays the rows out again. Link clicks open the stored
 * address strings, never an address held by the buttons.
 */
#include "about/GUIAboutPageUpdateBox.h"

#include "platform/MakerAddresses.h"
#include "platform/OpenUrl.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int rowHeight = 32;
constexpr float fontHeight = 22.0f;

juce::String fromUtf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

// Splits a packed version back into three parts, e.g. 1002003 gives "1.2.3".
std::string versionText (int version)
{
    return std::to_string (version / 1000000) + "." + std::to_string ((version / 1000) % 1000) + "."
           + std::to_string (version % 1000);
}
} // namespace

GUIAboutPageUpdateBox::GUIAboutPageUpdateBox()
    : link1Url (korv::platform::makerWebsiteUrl().toStdString())
{
    label1.setText ("Check for updates:", juce::dontSendNotification);
    addAndMakeVisible (label1);
    label1.setPaintingIsUnclipped (true);

    link1.setButtonText (korv::platform::makerWebDomain());
    addAndMakeVisible (link1);
    link1.addListener (this);
    link1.setPaintingIsUnclipped (true);

    addAndMakeVisible (label2);
    label2.setPaintingIsUnclipped (true);
    addAndMakeVisible (link2);
    link2.setPaintingIsUnclipped (true);
    link2.addListener (this);
}

GUIAboutPageUpdateBox::~GUIAboutPageUpdateBox()
{
    link1.removeListener (this);
    link2.removeListener (this);
}

void GUIAboutPageUpdateBox::parseHTML (HTMLData& data, int latestVersion, std::string message)
{
    // Only the first "<VER>" is replaced; a second one would start the address part when parsed
    // below.
    const auto placeholder = message.find ("<VER>");

    if (placeholder != std::string::npos)
        message.replace (placeholder, 5, versionText (latestVersion));

    HTMLData parsed;
    int state = 0;

    // A three-state scan: text runs until the first '<' or '[', the address until the next '>' or
    // ']', then the link text. In the last state every character, brackets included, goes to
    // linkText. For "Get 1.2.3 [u]here" this gives text "Get 1.2.3 ", url "u" and linkText "here".
    for (const char c : message)
    {
        if (state == 0)
        {
            if (c == '<' || c == '[')
                state = 1;
            else
                parsed.text += c;
        }
        else if (state == 1)
        {
            if (c == '>' || c == ']')
                state = 2;
            else
                parsed.url += c;
        }
        else
        {
            parsed.linkText += c;
        }
    }

    data = std::move (parsed);
}

void GUIAboutPageUpdateBox::postNotices (juce::Component::SafePointer<GUIAboutPageUpdateBox> box,
                                         HTMLData newNotice1, HTMLData newNotice2)
{
    // Only the SafePointer test, made on the message thread, decides whether a box is still there
    // to receive the notices.
    juce::MessageManager::callAsync ([box, newNotice1 = std::move (newNotice1), newNotice2 = std::move (newNotice2)]
    {
        if (auto* target = box.getComponent())
        {
            target->notice1 = newNotice1;
            target->notice2 = newNotice2;
            target->startTimer (100);
        }
    });
}

void GUIAboutPageUpdateBox::timerCallback()
{
    // An empty notice leaves its row as it was, so without notice 1 the default label and website
    // link stay.
    if (! notice1.isEmpty())
    {
        label1.setText (fromUtf8 (notice1.text), juce::dontSendNotification);
        link1.setButtonText (fromUtf8 (notice1.linkText));
        link1Url = notice1.url;
    }

    if (! notice2.isEmpty())
    {
        label2.setText (fromUtf8 (notice2.text), juce::dontSendNotification);
        link2.setButtonText (fromUtf8 (notice2.linkText));
        link2Url = notice2.url;
    }

    resized();
    // Stopping here makes the timer fire once for each postNotices.
    stopTimer();
}

void GUIAboutPageUpdateBox::buttonClicked (juce::Button* button)
{
    // Only well-formed https addresses are opened; anything else a notice brings is ignored.
    korv::platform::openUrl (fromUtf8 (button == &link1 ? link1Url : link2Url));
}

void GUIAboutPageUpdateBox::resized()
{
    // A second row appears only once notice 2 holds text. The rows are centred vertically, e.g.
    // (167 - 64) / 2 gives top 51.
    const int rows = notice2.isEmpty() ? 1 : 2;
    const int top = (getHeight() - rows * rowHeight) / 2;

    layOutRow ({ 0, top, getWidth(), rowHeight }, label1, link1, rows == 2);

    if (rows == 2)
        layOutRow ({ 0, top + rowHeight, getWidth(), rowHeight }, label2, link2, true);
}

void GUIAboutPageUpdateBox::layOutRow (juce::Rectangle<int> row, juce::Label& label, juce::HyperlinkButton& link,
                                       bool twoRows)
{
    const auto r = row.toFloat();
    // For the 32-pixel rows this is min(22, 144) = 22, reduced to 19.8 when two rows share the
    // box.
    juce::Font font (std::min (fontHeight, 4.5f * r.getHeight()));

    if (twoRows)
        font.setHeight (font.getHeight() * 0.9f);

    // The extra "M" adds one wide character of slack to each measured width.
    const auto labelWidth = std::ceil (font.getStringWidthFloat (label.getText() + "M"));
    const auto linkWidth = std::ceil (font.getStringWidthFloat (link.getButtonText() + "M"));
    const auto total = labelWidth + linkWidth;

    auto linkJustification = juce::Justification::left;

    // Label and link sit side by side only while their widths stay under 80% of the row, e.g.
    // under 396 of 495 pixels. Otherwise the label takes the upper half and the link the lower,
    // both centred.
    if (0.8f * r.getWidth() > total)
    {
        auto block = r.withSizeKeepingCentre (total, r.getHeight());
        label.setBounds (block.removeFromLeft (labelWidth).toNearestInt());
        link.setBounds (block.withWidth (linkWidth).toNearestInt());
        label.setJustificationType (juce::Justification::left);
    }
    else
    {
        auto area = r.reduced (r.getHeight() / 30.0f);
        const auto upper = area.removeFromTop (std::min (r.getHeight() / 2.0f, area.getHeight()));
        label.setBounds (upper.reduced (r.getHeight() / 40.0f).toNearestInt());
        link.setBounds (area.reduced (r.getHeight() / 40.0f).toNearestInt());
        label.setJustificationType (juce::Justification::centredBottom);
        linkJustification = juce::Justification::horizontallyCentred;
    }

    label.setFont (font);
    link.setFont (font, false, linkJustification);
}
