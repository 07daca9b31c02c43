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
