// The editor shell: size by GUI scale, frame, meter feed, lifetime and the shared look.
#include "EditorTestSupport.h"

#include "lookandfeel/Fonts.h"

#include <cmath>

using namespace dravik::test;

namespace
{
// One GUI scale choice: the stored index, the editor size it must open at, and the scale applied
// to the 383 by 444 panel.
struct SizeCase
{
    int choice;
    int width, height;
    float scale;
};

// Each size is 383 by 444 times the scale with the fraction dropped: 383 × 1.25 = 478.75 gives
// 478, 444 × 0.8 = 355.2 gives 355, and 383 × 1.5 = 574.5 gives 574.
const SizeCase sizeCases[] = { { 0, 306, 355, 0.8f }, { 1, 383, 444, 1.0f }, { 2, 478, 555, 1.25f }, { 3, 574, 666, 1.5f } };
} // namespace

TEST (EditorShell, OpensAtTheStoredSizeWithThePanelScaled)
{
    for (const auto& c : sizeCases)
    {
        SCOPED_TRACE (c.choice);
        EditorFixture f;
        // The size parameter is set before opening, so the editor's constructor picks the size.
        setRaw (f.processor.core, kParameter_GlobalUISize, (float) c.choice);

        auto editor = f.open();
        int resizes = 0;
        // Counts only resizes, not moves. The watcher is attached after opening, so only resizes
        // that follow construction count.
        struct Watcher : juce::ComponentListener
        {
            int& count;
            explicit Watcher (int& n) : count (n) {}
            void componentMovedOrResized (juce::Component&, bool, bool wasResized) override { count += wasResized ? 1 : 0; }
        } watcher (resizes);
        editor->addComponentListener (&watcher);

        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        // The panel keeps its 100% bounds at every scale; only its transform changes, and it is
        // the shell's only child.
        EXPECT_EQ (editor->panel.getBounds(), juce::Rectangle<int> (0, 0, 383, 444));
        EXPECT_TRUE (editor->panel.getTransform() == juce::AffineTransform::scale (c.scale));
        EXPECT_EQ (editor->getNumChildComponents(), 1);

        // Opening at a size is final: no later resize once the messages have run.
        pump (100);
        EXPECT_EQ (resizes, 0);
        EXPECT_EQ (editor->getWidth(), c.width);
        editor->removeComponentListener (&watcher);
    }
}

TEST (EditorShell, ARescaleKeepsTheTopLeftAndOnlyTheToolbarsBroadcasterCounts)
{
    EditorFixture f;
    auto editor = f.open();
    editor->setTopLeftPosition (40, 30);

    // The editor never registered with this broadcaster, so a callback from it must be ignored
    // even though sizeIndex already says 3.
    juce::ChangeBroadcaster stranger;
    editor->panel.toolbar.editorInfo.sizeIndex = 3;
    editor->changeListenerCallback (&stranger);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (40, 30, 383, 444));

    // The toolbar's own broadcast arrives asynchronously, hence the pump. The editor then takes
    // index 3's size of 574 by 666 while keeping its top-left corner at (40, 30).
    editor->panel.toolbar.editorInfo.sendChangeMessage();
    pump (50);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (40, 30, 574, 666));
    EXPECT_TRUE (editor->panel.getTransform() == juce::AffineTransform::scale (1.5f));
}

TEST (EditorShell, FrameBandsAndBarsAt100And80Percent)
{
    struct Probe
    {
        int x, y;
        juce::uint32 colour;
    };
    const juce::uint32 band = 0xff1b1b1b, bar = 0xffbfa575, background = 0xff252526;

    // The 80% probes straddle 15, 368, 50 and 416 scaled by 0.8, which gives 12, 294.4, 40 and
    // 332.8; hence the pixel pairs 11|12, 293|294, 39|40 and 332|333.
    for (auto [choice, probes] : { std::pair (1, std::vector<Probe> { { 0, 0, bar }, { 14, 200, bar }, { 15, 200, background },
                                                                      { 367, 200, background }, { 368, 200, bar }, { 382, 443, bar },
                                                                      { 100, 10, band }, { 100, 440, band } }),
                                   std::pair (0, std::vector<Probe> { { 11, 100, bar }, { 12, 100, background }, { 293, 100, background },
                                                                      { 294, 100, bar }, { 100, 39, band }, { 100, 40, background },
                                                                      { 100, 332, background }, { 100, 333, band }, { 305, 354, bar } }) })
    {
        SCOPED_TRACE (choice);
        EditorFixture f;
        setRaw (f.processor.core, kParameter_GlobalUISize, (float) choice);
        auto editor = f.open();

        // The frame alone: the shell's own painting without the panel over it.
        editor->panel.setVisible (false);
        auto image = render (*editor);

        for (const auto& p : probes)
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), p.colour) << p.x << ", " << p.y;
    }
}

TEST (EditorShell, MeterTicksStopWhenTheEditorCloses)
{
    EditorFixture f;
    auto& ring = f.processor.meterRing;

    auto editor = f.open();
    pump (120);
    const int whileOpen = ring.underrunCount;
    EXPECT_GT (whileOpen, 2); // every tick read the (empty) ring

    editor.reset();
    // Read right after the editor is destroyed. No tick may run after that, so the count must stay
    // put through a further 120 ms.
    const int atClose = ring.underrunCount;
    pump (120);
    EXPECT_EQ (ring.underrunCount, atClose);
}

TEST (EditorShell, SteadySineThroughTheProcessorReachesTheKnobsRing)
{
    EditorFixture f;
    auto& processor = f.processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 480);
    processor.prepareToPlay (48000.0, 480);
    setRaw (processor.core, kParameter_GlobalBypass, 1.0f);

    auto editor = f.open();
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    double phase = 0.0;

    // A little more audio than the timer reads (about 1.8 frames per tick), so that every tick
    // finds a frame, as while a host plays.
    for (int tick = 0; tick < 60; ++tick)
    {
        for (int block = 0; block < 3; ++block)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                // The phase step gives a 1 kHz sine with a peak of 0.5, whose meter target is
                // sin(0.5·π/2) = 0.70710677, the value checked at the end.
                const auto v = (float) (0.5 * std::sin (phase));
                phase += juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v);
            }

            processor.processBlock (buffer, midi);
        }

        pump (17);
    }

    EXPECT_NEAR (editor->panel.rozazKnob.getMeterValue(), 0.70710677f, 1e-3f);
}

TEST (EditorShell, OpensAndClosesTwentyTimesOnOneProcessor)
{
    EditorFixture f;

    for (int i = 0; i < 20; ++i)
    {
        // editor is local to the loop body, so each one is destroyed before the next opens: twenty
        // build-and-destroy cycles on one processor.
        auto editor = f.open();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 383);
        pump (20);
    }

    // The last editor took its shared look with it.
    EXPECT_EQ (dynamic_cast<CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorShell, TwoEditorsShareOneLookAndTheLastToCloseRemovesIt)
{
    // Two fixtures, so two processors, each with its own editor.
    EditorFixture a, b;
    auto first = a.open();
    auto second = b.open();

    auto* shared = dynamic_cast<CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);
    // Both editors' holders point at one and the same look-and-feel object.
    EXPECT_EQ (&first->lookAndFeel->lookAndFeel, &second->lookAndFeel->lookAndFeel);

    first.reset();
    // After one editor closes, the shared look stays the default, and its typeface for a plain
    // font is still the default typeface.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    auto face = juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (12.0f));
    EXPECT_EQ (face->getName(), ferro::KVDefaultTypeface()->getName());

    // The editor still open keeps drawing on it.
    auto image = render (*second);
    // (1, 200) lies in the left bar at 100%, so the remaining editor still paints the bar colour.
    EXPECT_EQ (image.getPixelAt (1, 200).getARGB(), 0xffbfa575u);

    second.reset();
    EXPECT_EQ (dynamic_cast<CustomLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
