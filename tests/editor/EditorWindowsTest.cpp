// Real windows on the virtual display: pictures of the editor for people to look at, and the
// host closing the editor while the about page runs.
#include "EditorTestSupport.h"

using namespace dravik::test;

namespace
{
bool haveDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

void savePicture (juce::Component& component, const juce::String& name)
{
    auto folder = artefactFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (render (component), stream);
}
} // namespace

TEST (EditorWindows, PicturesAtEveryScaleAndBypassed)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    struct Shot
    {
        int choice;
        bool bypass;
        const char* name;
    };

    for (auto shot : { Shot { 0, false, "editor-080" }, Shot { 1, false, "editor-100" }, Shot { 2, false, "editor-125" },
                       Shot { 3, false, "editor-150" }, Shot { 1, true, "editor-100-bypassed" } })
    {
        SCOPED_TRACE (shot.name);
        EditorFixture f;
        setRaw (f.processor.core, kParameter_GlobalUISize, (float) shot.choice);
        setRaw (f.processor.core, kParameter_GlobalBypass, shot.bypass ? 1.0f : 0.0f);

        auto editor = f.open();
        editor->setTopLeftPosition (50, 50);
        editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
        editor->setVisible (true);
        pump (200);

        ASSERT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), editor->getWidth());
        savePicture (*editor, shot.name);
        EXPECT_TRUE (artefactFolder().getChildFile (juce::String (shot.name) + ".png").existsAsFile());
    }
}

TEST (EditorWindows, HostClosesTheEditorWhileTheAboutPageRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    EditorFixture f;
    auto editor = f.open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    pump (50);

    bool pageWasShowing = false;
    juce::Timer::callAfterDelay (200, [&]
    {
        auto* modal = juce::Component::getCurrentlyModalComponent();
        pageWasShowing = modal != nullptr && modal->isShowing();
        editor.reset(); // the host closes its window while the page's loop runs
    });

    juce::Component::SafePointer<juce::ComboBox> box (&editor->panel.toolbar.settingsBox);
    box->setSelectedId (10);
    pump (1000);

    EXPECT_TRUE (pageWasShowing);
    EXPECT_EQ (editor, nullptr);
    EXPECT_EQ (box, nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (EditorWindows, TooltipsLieWhollyInsideThePanel)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";

    EditorFixture f;
    setRaw (f.processor.core, kParameter_GlobalUISize, 1.0f); // 100 %: the picture shows panel pixels
    auto editor = f.open();
    editor->setTopLeftPosition (50, 50);
    editor->addToDesktop (juce::ComponentPeer::windowHasDropShadow);
    editor->setVisible (true);
    pump (200);

    auto& p = editor->panel;
    auto& tip = p.tooltipWindow;
    const auto longest = p.bandRange.getTooltip();

    struct Case
    {
        const char* name;
        juce::Point<int> mouse; // in the panel
        juce::String text;
        juce::Component* over = nullptr; // the control the mouse is on, when it matters
    };

    // Just either side of the panel's centre the knob's long tip would cross the left or the right
    // edge; the other tips start from the panel's edges.
    const Case cases[] = {
        { "punchiness knob, right of centre", { 200, 100 }, p.rozazKnob.getTooltip(), &p.rozazKnob },
        { "punchiness knob, left of centre", { 185, 100 }, p.rozazKnob.getTooltip(), &p.rozazKnob },
        { "left edge", { 0, 222 }, longest },
        { "right edge", { 382, 222 }, longest },
        { "top edge", { 100, 0 }, longest },
        { "top right corner", { 382, 3 }, longest },
        { "bottom edge", { 191, 443 }, longest },
        { "below the panel", { 191, 470 }, longest },
    };

    ASSERT_EQ (tip.getParentComponent(), &p);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.over != nullptr)
        {
            auto* under = p.getComponentAt (c.mouse);
            EXPECT_TRUE (under == c.over || c.over->isParentOf (under));
        }

        tip.displayTip (p.localPointToGlobal (c.mouse), c.text);

        const auto bounds = tip.getBounds();
        EXPECT_TRUE (tip.isVisible());
        EXPECT_TRUE (p.getLocalBounds().contains (bounds)) << bounds.toString();
        EXPECT_EQ (bounds.getHeight(), 14);
        tip.hideTip();
    }

    // A tip that fits keeps its place: above the mouse, beside it on the side of the panel's centre.
    tip.displayTip (p.localPointToGlobal (juce::Point<int> (0, 222)), longest);
    EXPECT_EQ (tip.getPosition(), juce::Point<int> (20, 191));
    tip.displayTip (p.localPointToGlobal (juce::Point<int> (382, 222)), longest);
    EXPECT_EQ (tip.getRight(), 382);
    EXPECT_EQ (tip.getY(), 191);

    tip.displayTip (p.localPointToGlobal (cases[0].mouse), cases[0].text);
    savePicture (*editor, "tooltip-punchiness");
    tip.hideTip();
}
