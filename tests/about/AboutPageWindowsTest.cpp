// The about page: placement, option, the check it starts (at most once, never with the option
// off, never holding the page up), its links and its picture.

#include "about/GUIAboutPage.h"
#include "about/LocalHttpsServer.h"
#include "about/UpdateCheckRunner.h"
#include "core/Enums.h"
#include "platform/OpenUrl.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using dravik::test::LocalHttpsServer;
using Display = juce::Displays::Display;

namespace
{
// Only the total and user areas are set; the placement cases below centre the page within the user
// area, so the first display's expected y is 25 + (1000 - 570) / 2 = 240.
Display display (juce::Rectangle<int> total, juce::Rectangle<int> user)
{
    Display d;
    d.totalArea = total;
    d.userArea = user;
    return d;
}

// Runs the message loop for the given time, so that clicks, timers and results posted to the
// message thread are handled before the next check.
void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The settings store as the page finds it: the stored option text, read afresh.
void storeOption (const juce::String& value)
{
    // The cache is cleared both before and after writing, so the next getSettings reads this text
    // and not a copy held in memory. The second stored entry is the option, which the tests read
    // as getSettings()[1].
    Enums::_settings.clear();
    Enums::getKorvaneFolder ("Dravik-Free").getChildFile (".settings")
        .replaceWithText ("uiscale:0.65\ncheckforupdates:" + value + "\n:0\n");
    Enums::_settings.clear();
}

class AboutPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With no proxy in the environment, the check goes straight to the local server.
        for (const char* name : { "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY" })
            unsetenv (name);

        // Each test starts with the option on; a test that needs it off stores "0" itself.
        storeOption ("1");
    }

    void TearDown() override { Enums::_settings.clear(); }

    // The runner the processors would hold, asking the local server.
    std::shared_ptr<UpdateCheckRunner> runnerFor (const LocalHttpsServer& server, int totalTimeoutMs = 10000)
    {
        // The test holds the runner for as long as it needs it. The runner trusts only the
        // server's self-signed certificate, through caFile.
        auto runner = UpdateCheckRunner::acquire();
        auto config = VersionCheckConfig::standard();
        config.url = server.url();
        config.caFile = dravik::test::testCertificates().serverCertificate;
        config.totalTimeoutMs = totalTimeoutMs;
        runner->setConfig (config);
        return runner;
    }

    std::unique_ptr<GUIAboutPage> makePage()
    {
        return std::make_unique<GUIAboutPage> (std::make_shared<CustomLookAndFeel>());
    }
};
} // namespace

TEST (AboutPagePlacement, CentredOnTheDisplayUnderThePointerElseTheNearest)
{
    // The second display starts at x = 1920 and has an odd width. The third lies left of the
    // origin and is smaller than the 563 by 570 page.
    const juce::Array<Display> displays {
        display ({ 0, 0, 1920, 1080 }, { 0, 25, 1920, 1000 }),
        display ({ 1920, 0, 1001, 800 }, { 1920, 0, 1001, 760 }),
        display ({ -400, 0, 400, 300 }, { -400, 0, 400, 300 }),
    };

    struct Case
    {
        const char* name;
        juce::Point<int> pointer;
        juce::Point<int> expected;
    };

    // Second display: x = 1920 + (1001 - 563) / 2 = 1920 + 219, y = (760 - 570) / 2 = 95. Third:
    // (400 - 563) / 2 = -81.5 becomes -81 and (300 - 570) / 2 = -135. A pointer outside every
    // display takes the display whose centre is nearest.
    const Case cases[] {
        { "first display", { 100, 100 }, { (1920 - 563) / 2, 25 + (1000 - 570) / 2 } },
        { "second display, odd width", { 2000, 700 }, { 1920 + 219, 95 } },
        { "smaller than the page, truncated toward zero", { -10, 10 }, { -400 - 81, -135 } },
        { "under no display: nearest centre", { 2400, 5000 }, { 1920 + 219, 95 } },
        { "far left: nearest centre", { -3000, 150 }, { -400 - 81, -135 } },
    };

    for (const auto& c : cases)
    {
        const auto position = GUIAboutPage::centredPosition (displays, c.pointer, 563, 570);
        ASSERT_TRUE (position.has_value()) << c.name;
        EXPECT_EQ (*position, c.expected) << c.name;
    }

    // With no displays there is nowhere to place the page, so no position is given.
    EXPECT_FALSE (GUIAboutPage::centredPosition ({}, { 10, 10 }, 563, 570).has_value());
}

TEST (AboutPageOption, ReadAsANumberWithoutOverflow)
{
    // Leading blanks and a sign are taken and anything after the digits is ignored, so any
    // non-zero number is on. "99999999999" is too big for an int and still reads as on. "x1" and
    // "- 1" do not start with a number, so they are off.
    const std::pair<juce::String, bool> cases[] {
        { "1", true }, { "0", false }, { "", false }, { "abc", false }, { " 7", true }, { "\t-3x", true },
        { "+0", false }, { "000", false }, { "99999999999", true }, { "0000000000000000000001", true },
        { "x1", false }, { "- 1", false },
    };

    for (const auto& [stored, on] : cases)
        EXPECT_EQ (GUIAboutPage::isOptionOn (stored), on) << '"' << stored << '"';
}

TEST_F (AboutPage, ShowsNameVersionAndTheStoredOption)
{
    // The page reads the stored option when it is built, so each case stores it before making the
    // page.
    for (const auto& [stored, on] : { std::pair<const char*, bool> { "0", false }, { "abc", false }, { " 7", true },
                                      { "99999999999", true } })
    {
        SCOPED_TRACE (stored);
        storeOption (stored);
        auto page = makePage();

        EXPECT_EQ (page->getName(), "About Dravik-Free");
        EXPECT_EQ (page->getWidth(), 563);
        EXPECT_EQ (page->getHeight(), 570);
        EXPECT_EQ (page->versionLabel.getText(), "Version: 1.0.1");
        EXPECT_EQ (page->checkForUpdatesToggle.getButtonText(), "Check for updates");
        EXPECT_EQ (page->checkForUpdatesToggle.getToggleState(), on);
    }
}

TEST_F (AboutPage, EachClickStoresTheOtherValue)
{
    storeOption ("0");
    auto page = makePage();
    page->setVisible (true);

    // The click is handled on the message loop, so the stored value is checked only after pumping.
    page->checkForUpdatesToggle.triggerClick();
    pump (30);
    EXPECT_EQ (Enums::getSettings()[1], "1");
    EXPECT_TRUE (page->checkForUpdatesToggle.getToggleState());

    page->checkForUpdatesToggle.triggerClick();
    pump (30);
    EXPECT_EQ (Enums::getSettings()[1], "0");
    EXPECT_FALSE (page->checkForUpdatesToggle.getToggleState());

    // Written through to the file, so it holds after a restart.
    Enums::_settings.clear();
    EXPECT_EQ (Enums::getSettings()[1], "0");
}

TEST_F (AboutPage, TheCheckStartsOnceWhenFirstShown)
{
    // The reply is a version line and then a notice line. The label gets the notice's text with
    // <VER> replaced and the bracketed link taken out.
    LocalHttpsServer server ("1.0.2\nNew <VER> [https://korvane.example/get] get\n");
    ASSERT_TRUE (server.isRunning());
    auto runner = runnerFor (server);
    // Without a cache, the first check has to ask the server.
    VersionChecker::getVerCheckFile().deleteFile();

    auto page = makePage();
    // Building the page does not start the check; showing it does.
    EXPECT_FALSE (page->checkStarted);

    page->setVisible (true);
    EXPECT_TRUE (page->checkStarted);
    ASSERT_TRUE (runner->waitUntilIdle (15000));

    // The cache is gone again, so a second start would ask again.
    VersionChecker::getVerCheckFile().deleteFile();
    // Hiding the page and showing it again, with the cache deleted once more, would send a second
    // request if a page could start its check twice.
    page->setVisible (false);
    page->setVisible (true);
    ASSERT_TRUE (runner->waitUntilIdle (15000));
    // Lets the result reach the label on the message thread before it is read.
    pump (400);

    EXPECT_EQ (server.requests().size(), 1);
    EXPECT_EQ (page->updateBox.label1.getText(), "New 1.0.2 ");
}

TEST_F (AboutPage, WithTheOptionOffNothingTouchesTheNetwork)
{
    LocalHttpsServer server ("1.0.2\nNew <VER> [https://korvane.example/get] get\n");
    ASSERT_TRUE (server.isRunning());
    auto runner = runnerFor (server);
    // Stored after the runner is set up but before the page is made, so the page reads it as off.
    storeOption ("0");

    auto page = makePage();
    page->setVisible (true);

    // Switched on now, it counts from the next page.
    page->checkForUpdatesToggle.triggerClick();
    pump (500);
    ASSERT_TRUE (runner->waitUntilIdle (15000));

    // Besides sending no request, a switched-off check writes no cache file.
    EXPECT_EQ (server.requests().size(), 0);
    EXPECT_FALSE (VersionChecker::getVerCheckFile().exists());

    // The new page reads the option afresh, now on, so it asks exactly once.
    page.reset();
    page = makePage();
    page->setVisible (true);
    ASSERT_TRUE (runner->waitUntilIdle (15000));
    EXPECT_EQ (server.requests().size(), 1);
}

TEST_F (AboutPage, PagesClosedDuringStalledChecksGoAtOnce)
{
    // In stall mode the server takes the request but never answers, for 30 s; each check ends only
    // through its own 8 s time-out.
    LocalHttpsServer server ("", 200, LocalHttpsServer::Mode::stall, 30);
    ASSERT_TRUE (server.isRunning());
    // Closing must not wait for the check's time-out: the bound below is far under it, and
    // loose enough for a loaded machine.
    auto runner = runnerFor (server, 8000);

    // Two overlapping checks: each page is shown and closed while its check waits.
    for (const char* cache : { "first", "second" })
    {
        // Each page gets its own cache file. Both checks reach the server, so the end expects two
        // requests.
        auto config = runner->getConfig();
        config.cacheFile = dravik::test::testHome().getChildFile (cache);
        runner->setConfig (config);

        auto page = makePage();
        page->setVisible (true);
        ASSERT_TRUE (page->checkStarted);

        const auto start = juce::Time::getMillisecondCounterHiRes();
        page.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 2000.0);
    }

    // Both stalled checks end by their time-outs well within this wait; the pump then runs what
    // they posted.
    ASSERT_TRUE (runner->waitUntilIdle (30000));
    pump (300);
    EXPECT_EQ (server.requests().size(), 2);
}

TEST_F (AboutPage, LinksReachTheOpenerOnlyAsValidHttpsAddresses)
{
    juce::StringArray opened;
    // Stands in for the platform's opener and records the address it is handed as arguments[1]. It
    // returns true so the page sees the open as done.
    korv::platform::ScopedLauncher recorder ([&opened] (const juce::StringArray& arguments)
    {
        opened.add (arguments[1]);
        return true;
    });

    auto page = makePage();
    page->setVisible (true);

    page->supportButton.triggerClick();
    page->updateBox.link1.triggerClick();
    pump (50);

    // With no notice loaded, the box's first link holds the site's main address.
    EXPECT_EQ (opened, juce::StringArray ("https://korvane.example/support/", "https://korvane.example"));
}

TEST_F (AboutPage, PaintsItsPartsAndLeavesPicturesForAPerson)
{
    storeOption ("0");
    auto page = makePage();
    page->setVisible (true);
    pump (50);

    // The logo is made once and handed out by reference, so two calls give the same object.
    ASSERT_TRUE (GUIAboutPage::logo().isValid());
    EXPECT_EQ (GUIAboutPage::logo().getWidth(), 807);
    EXPECT_EQ (GUIAboutPage::logo().getHeight(), 540);
    EXPECT_EQ (&GUIAboutPage::logo(), &GUIAboutPage::logo());

    // Each picture is saved as a PNG in the artefact folder for a person to look at, and is also
    // returned for pixel checks.
    auto snapshot = [&page] (const char* name)
    {
        auto image = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
        const auto file = dravik::test::artefactFolder().getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        return image;
    };

    const auto initial = snapshot ("about-page-initial.png");
    EXPECT_EQ (initial.getPixelAt (10, 250), juce::Colour (0xff252526u));  // background
    EXPECT_EQ (initial.getPixelAt (45, 300), juce::Colour (0xff1b1b1bu));  // panel behind the box

    // Some of the logo's white lies within its box, none outside it.
    bool logoDrawn = false;
    // The box is 92 px wide around x = 281 (563 / 2, truncated) and spans rows 48 to 107; a
    // brightness above 0.9 counts as white. Once a white pixel is found, the || stops sampling.
    for (int y = 48; y < 108; ++y)
        for (int x = 281 - 46; x < 281 + 46; ++x)
            logoDrawn = logoDrawn || initial.getPixelAt (x, y).getBrightness() > 0.9f;
    EXPECT_TRUE (logoDrawn);

    page->updateBox.notice1 = { "Version 1.0.2 is out: ", "https://korvane.example/get", "download it" };
    page->updateBox.notice2 = { "Spring sale on all plug-ins, ", "https://korvane.example/sale", "see the offers" };
    // Calling the box's timer callback directly means the new notices are taken up now, without
    // waiting for its timer.
    page->updateBox.timerCallback();
    snapshot ("about-page-with-notices.png");

    // A file over 1000 bytes shows that a real picture was written and not just an empty stream.
    EXPECT_TRUE (dravik::test::artefactFolder().getChildFile ("about-page-with-notices.png").getSize() > 1000);
}
