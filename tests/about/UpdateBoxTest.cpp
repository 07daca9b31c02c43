// The notice box: its initial row, how notices are applied, one and two rows side by side or
// stacked, and what its links may open.

#include "about/GUIAboutPageUpdateBox.h"
#include "platform/OpenUrl.h"

#include <gtest/gtest.h>

using HTMLData = GUIAboutPageUpdateBox::HTMLData;

namespace
{
// Each test gets a fresh box sized 495 by 167; every layout number in the tests below is worked
// out from that size.
struct Box : public ::testing::Test
{
    Box() { box.setSize (495, 167); }

    // Stands in for a real delivery. It sets both notice fields directly, starts the 100 ms timer
    // and then fires its callback at once, so no test has to wait. Tests then check that the
    // callback stopped the timer itself.
    void deliver (HTMLData notice1, HTMLData notice2)
    {
        box.notice1 = std::move (notice1);
        box.notice2 = std::move (notice2);
        box.startTimer (100);
        box.timerCallback();
    }

    // The horizontal centre of a component's bounds, compared with half the box width to show that
    // a stacked row is centred.
    static int centreX (const juce::Component& c) { return c.getBounds().getCentreX(); }

    GUIAboutPageUpdateBox box;
};
} // namespace

TEST_F (Box, StartsWithOneCentredRowLinkingToTheWebsite)
{
    // No notice has been delivered, so calling resized on its own lays out the initial single row.
    box.resized();

    EXPECT_EQ (box.label1.getText(), "Check for updates:");
    EXPECT_EQ (box.link1.getButtonText(), "korvane.example");
    EXPECT_EQ (box.link1Url, "https://korvane.example");
    // The address is kept in link1Url while the buttons' own URLs stay empty. A click is therefore
    // opened by the box, which is what the link test at the end of this file records.
    EXPECT_TRUE (box.link1.getURL().isEmpty());
    EXPECT_TRUE (box.link2.getURL().isEmpty());

    // One row of 32 at y (167 - 32) / 2, label and link side by side, centred as a block.
    EXPECT_EQ (box.label1.getY(), 67);
    EXPECT_EQ (box.link1.getY(), 67);
    EXPECT_EQ (box.label1.getHeight(), 32);
    // The label's right edge is the link's left edge, so there is no gap between them.
    EXPECT_EQ (box.label1.getRight(), box.link1.getX());
    // The left margin equals the right margin to within one pixel, so the pair is centred as one
    // block. The odd width of 495 leaves room for one pixel of rounding.
    EXPECT_NEAR (box.label1.getX(), box.getWidth() - box.link1.getRight(), 1);
    EXPECT_TRUE (box.label2.getBounds().isEmpty());
}

TEST_F (Box, NoticesAreAppliedOnceByTheTimer)
{
    deliver ({ "Version 1.0.2 ", "https://korvane.example/get", "get it" }, { "Sale ", "https://korvane.example/s", "now" });

    EXPECT_FALSE (box.isTimerRunning());
    EXPECT_EQ (box.label1.getText(), "Version 1.0.2 ");
    EXPECT_EQ (box.link1.getButtonText(), "get it");
    EXPECT_EQ (box.link1Url, "https://korvane.example/get");
    EXPECT_EQ (box.label2.getText(), "Sale ");
    EXPECT_EQ (box.link2.getButtonText(), "now");
    EXPECT_EQ (box.link2Url, "https://korvane.example/s");

    // Two rows at 51 and 83, each centred, the font 0.9 times as high.
    EXPECT_EQ (box.label1.getY(), 51);
    EXPECT_EQ (box.label2.getY(), 83);
    EXPECT_EQ (box.link2.getY(), 83);
    // 19.8 is 0.9 times 22, so the second row's font is scaled down from a height of 22.
    EXPECT_FLOAT_EQ (box.label2.getFont().getHeight(), 19.8f);
    EXPECT_NEAR (box.label2.getX(), box.getWidth() - box.link2.getRight(), 1);
}

TEST_F (Box, EmptyNoticesKeepTheInitialRow)
{
    // Default-constructed notices count as empty. The callback keeps the initial text and address
    // but still stops the timer.
    deliver ({}, {});

    EXPECT_EQ (box.label1.getText(), "Check for updates:");
    EXPECT_EQ (box.link1Url, "https://korvane.example");
    EXPECT_EQ (box.label1.getY(), 67);
    EXPECT_FALSE (box.isTimerRunning());
}

TEST_F (Box, AGeneralNoticeAloneAddsASecondRow)
{
    // When only notice2 is set, the first row keeps its initial text but moves up to 51, because
    // any second row switches the layout to two rows.
    deliver ({}, { "Only news ", "https://korvane.example/n", "here" });

    EXPECT_EQ (box.label1.getText(), "Check for updates:");
    EXPECT_EQ (box.label1.getY(), 51);
    EXPECT_EQ (box.label2.getText(), "Only news ");
    EXPECT_EQ (box.label2.getY(), 83);
}

TEST_F (Box, ALinkOnlyNoticeEmptiesTheLabel)
{
    // A notice with a link but no text clears the label rather than keeping the initial text.
    deliver ({ "", "https://korvane.example/get", "Download" }, {});

    EXPECT_EQ (box.label1.getText(), "");
    EXPECT_EQ (box.link1.getButtonText(), "Download");
}

TEST_F (Box, ARowThatDoesNotFitIsStackedAndCentred)
{
    // Sixty 'W' characters are wider than the box, so the label and link cannot share one line.
    const std::string longText (60, 'W');
    deliver ({ longText, "https://korvane.example/get", "the link" }, {});

    const auto& label = box.label1;
    const auto& link = box.link1;

    // Stacking stays inside the single-row band from 67 to 99. The label sits above the link, both
    // are centred horizontally, and the label's text is justified to its bottom so it rests
    // against the link.
    EXPECT_LE (label.getBottom(), link.getY());
    EXPECT_GE (label.getY(), 67);
    EXPECT_LE (link.getBottom(), 67 + 32);
    EXPECT_NEAR (centreX (label), box.getWidth() / 2, 1);
    EXPECT_NEAR (centreX (link), box.getWidth() / 2, 1);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centredBottom);
}

// The recorder replaces the launcher, so nothing is really opened. Each launch is recorded as its
// arguments joined by '|', for example the opener name followed by the address.
TEST_F (Box, LinksOpenOnlyWellFormedHttpsAddresses)
{
    juce::StringArray opened;
    korv::platform::ScopedLauncher recorder ([&opened] (const juce::StringArray& arguments)
    {
        opened.add (arguments.joinIntoString ("|"));
        return true;
    });

    const std::pair<std::string, bool> cases[] {
        { "https://korvane.example/get", true },
        { "http://korvane.example/get", false },
        { "file:///bin/sh", false },
        { "https://a\"$(touch x)\"", false },
        { "", false },
        { "VER", false },
    };

    auto click = [] (juce::Button& button)
    {
        button.triggerClick();
        // After each click the message loop is pumped for 30 ms, so anything the click posts has
        // run before the records are checked.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    };

    // Before any notice arrives, link1 opens its initial address.
    click (box.link1);
    EXPECT_EQ (opened, juce::StringArray ("xdg-open|https://korvane.example"));

    for (const auto& [url, opens] : cases)
    {
        opened.clear();
        // Both notices carry the same address, so each case is tried on both links. A well-formed
        // https address gives two identical records. Every other case gives none: plain http, a
        // file address, an address holding quotes and $( ), an empty string and the bare word VER.
        deliver ({ "a ", url, "one" }, { "b ", url, "two" });

        click (box.link1);
        click (box.link2);

        const auto expected = "xdg-open|" + juce::String (url);
        EXPECT_EQ (opened, opens ? juce::StringArray (expected, expected) : juce::StringArray()) << url;
    }
}

// A notice posted to a box that is destroyed before the loop runs is dropped. The live box keeps
// its initial text until messages are pumped, so postNotices only posts and does not apply the
// notice on the spot.
TEST_F (Box, PostedNoticesReachOnlyABoxThatStillExists)
{
    auto gone = std::make_unique<GUIAboutPageUpdateBox>();
    GUIAboutPageUpdateBox::postNotices (gone.get(), { "x ", "https://a/b", "y" }, {});
    gone.reset();

    GUIAboutPageUpdateBox::postNotices (&box, { "New ", "https://a/b", "get" }, {});
    EXPECT_EQ (box.label1.getText(), "Check for updates:");

    // Pumping for 400 ms leaves time for the posted message and then the box's timer to run.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (400);

    EXPECT_EQ (box.label1.getText(), "New ");
    EXPECT_FALSE (box.isTimerRunning());
}
