// The editor's "About" runs the real page; the host closes the editor while the page is open and
// its check waits on a server that never answers.

#include "about/GUIAboutPage.h"
#include "about/LocalHttpsServer.h"
#include "about/UpdateCheckRunner.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A delayed call owned by the test, so none is left pending past it.
struct Delayed : public juce::Timer
{
    Delayed (int ms, std::function<void()> toCall) : call (std::move (toCall)) { startTimer (ms); }
    ~Delayed() override { stopTimer(); }

    void timerCallback() override
    {
        stopTimer();
        call();
    }

    std::function<void()> call;
};
} // namespace

TEST (EditorAboutPage, TheHostClosesTheEditorWhileThePageWaitsForItsCheck)
{
    dravik::test::LocalHttpsServer server ("", 200, dravik::test::LocalHttpsServer::Mode::stall, 60);
    ASSERT_TRUE (server.isRunning());

    auto fixture = std::make_unique<dravik::test::EditorFixture>();
    auto config = VersionCheckConfig::standard();
    config.url = server.url();
    config.caFile = dravik::test::testCertificates().serverCertificate;
    UpdateCheckRunner::current()->setConfig (config); // 10 s connect, 30 s in all

    auto editor = fixture->open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    dravik::test::pump (50);

    juce::Component::SafePointer<juce::Component> page;
    bool aboutPageRan = false;
    int requestsWhileOpen = 0;

    Delayed closeTheEditor (300, [&]
    {
        page = dynamic_cast<GUIAboutPage*> (juce::Component::getCurrentlyModalComponent());
        aboutPageRan = page != nullptr && page->isShowing();
        requestsWhileOpen = server.requests().size();
        editor.reset(); // the host closes its window while the page's loop runs
    });

    juce::Component::SafePointer<juce::ComboBox> box (&editor->panel.toolbar.settingsBox);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    box->setSelectedId (10);
    dravik::test::pump (200);

    // The page ran, its check was waiting, and everything went without waiting for it.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);
    EXPECT_TRUE (aboutPageRan);
    EXPECT_EQ (requestsWhileOpen, 1);
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (page, nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);

    // The instance goes with its check still waiting: the check is stopped, not sat out.
    const auto closing = juce::Time::getMillisecondCounterHiRes();
    fixture.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - closing, 5000.0);
    EXPECT_EQ (UpdateCheckRunner::current(), nullptr);
}
