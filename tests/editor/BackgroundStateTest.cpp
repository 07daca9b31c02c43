// State restored and saved on a host's background thread while the editor is open: in force when
// the call returns, and no data shared with the editor is touched off the message thread.
#include "EditorTestSupport.h"

#include "modules/DravikFreeParameterIds.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <thread>

using namespace dravik::test;
using korv::kParameter_DravRozaz;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;

juce::MemoryBlock stateWith (std::initializer_list<std::pair<juce::String, float>> values)
{
    DravikAudioProcessor source;
    for (const auto& [id, value] : values)
        setRaw (source.core, id, value);

    juce::MemoryBlock chunk;
    source.getStateInformation (chunk);
    return chunk;
}

std::map<juce::String, float> rawValues (DravikAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID()] = raw (processor.core, ranged->getParameterID());
    return values;
}

// What a saved state sets, read back through a fresh processor.
std::map<juce::String, float> valuesLoadedFrom (const juce::MemoryBlock& chunk)
{
    DravikAudioProcessor reader;
    reader.setStateInformation (chunk.getData(), (int) chunk.getSize());
    return rawValues (reader);
}

void prepare (DravikAudioProcessor& processor)
{
    processor.setPlayConfigDetails (2, 2, rate, block);
    processor.prepareToPlay (rate, block);
}

// Counts changes of a tree made on any thread but the message thread.
struct OffThreadTreeChanges : juce::ValueTree::Listener
{
    explicit OffThreadTreeChanges (juce::ValueTree& treeToWatch) : tree (treeToWatch) { tree.addListener (this); }
    ~OffThreadTreeChanges() override { tree.removeListener (this); }

    void note()
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++count;
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { note(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { note(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { note(); }
    void valueTreeRedirected (juce::ValueTree&) override { note(); }

    juce::ValueTree& tree;
    std::atomic<int> count { 0 };
};

// Sets a parameter through the tree, as one undo step.
void setInTree (korv::IPluginCore& core, const juce::String& id, float value)
{
    auto& tree = core.getParameterTree();
    tree.undoManager->beginNewTransaction();
    tree.state.getChildWithProperty ("id", id).setProperty ("value", value, tree.undoManager);
}

float treeValue (korv::IPluginCore& core, const juce::String& id)
{
    return core.getParameterTree().state.getChildWithProperty ("id", id).getProperty ("value");
}

double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

// A host whose parameter callback is slow: the first call after arming returns only once released
// (or after 5 s).
struct SlowHost : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override
    {
        if (armed.exchange (false))
        {
            waiting = true;
            released.wait (5000);
        }
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<bool> armed { false }, waiting { false };
    juce::WaitableEvent released;
};

juce::AudioBuffer<float> process (DravikAudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> all (2, blocks * block);
    juce::Random random (7);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < all.getNumSamples(); ++i)
            all.setSample (ch, i, 0.3f * (random.nextFloat() - 0.5f));

    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> part (all.getArrayOfWritePointers(), 2, b * block, block);
        processor.processBlock (part, midi);
    }
    return all;
}
} // namespace

TEST (BackgroundState, InForceWhenTheCallReturnsWhileTheMessageThreadWaits)
{
    const auto chunk = stateWith ({ { kParameter_GlobalInputFader, 7.5f },
                                    { kParameter_DravRozaz, 0.8f },
                                    { kParameter_GlobalOutputVolume, -4.0f } });

    // The same state restored on the message thread, for comparison.
    DravikAudioProcessor reference;
    prepare (reference);
    reference.setStateInformation (chunk.getData(), (int) chunk.getSize());
    juce::MemoryBlock expected;
    reference.getStateInformation (expected);
    const auto expectedAudio = process (reference, 20);

    EditorFixture f;
    prepare (f.processor);
    auto editor = f.open();
    pump (50);
    OffThreadTreeChanges offThread (f.processor.core.getParameterTree().state);

    // The message thread is blocked in join() throughout: nothing may wait for it.
    juce::MemoryBlock saved;
    juce::AudioBuffer<float> audio;
    std::thread host ([&]
    {
        f.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        f.processor.getStateInformation (saved);
        audio = process (f.processor, 20);
    });
    host.join();

    EXPECT_EQ (saved, expected);
    EXPECT_EQ (rawValues (f.processor), rawValues (reference));
    // The tree, whose changes reach its undo history and the editor, was left alone.
    EXPECT_EQ (offThread.count.load(), 0);
    ASSERT_EQ (audio.getNumSamples(), expectedAudio.getNumSamples());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            ASSERT_EQ (audio.getSample (ch, i), expectedAudio.getSample (ch, i)) << ch << " " << i;

    // Once the message thread runs, the tree holds the state and nothing before it can be undone.
    pump (100);
    juce::MemoryBlock later;
    f.processor.getStateInformation (later);
    EXPECT_EQ (later, expected);
    EXPECT_FALSE (f.processor.core.getParameterTree().undoManager->canUndo());
}

TEST (BackgroundState, LoadsOnAnotherThreadWithTheEditorOpenMeterAndAutomationRunning)
{
    const juce::MemoryBlock chunks[] = {
        stateWith ({ { kParameter_GlobalInputFader, 6.0f }, { kParameter_DravRozaz, 0.2f } }),
        stateWith ({ { kParameter_GlobalInputFader, -6.0f }, { kParameter_DravRozaz, 0.9f }, { korv::kParameter_DravAttack, 0.7f } })
    };

    EditorFixture f;
    auto& processor = f.processor;
    prepare (processor);
    auto editor = f.open();
    auto& toolbar = editor->panel.toolbar;
    auto& undo = *processor.core.getParameterTree().undoManager;
    pump (50);

    std::atomic<bool> stop { false };
    std::atomic<int> loads { 0 }, blocks { 0 };

    // The audio thread plays and automates the output gain, as a host does.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (3);

        for (int n = 0; ! stop.load(); ++n)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.5f * (random.nextFloat() - 0.5f));

            setRaw (processor.core, kParameter_GlobalOutputVolume, (float) (n % 13) - 6.0f);
            processor.processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    });

    // A host thread restores and saves state over and over.
    std::thread host ([&]
    {
        for (int n = 0; ! stop.load(); ++n)
        {
            const auto& chunk = chunks[n % 2];
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            ++loads;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // Meanwhile the user switches A/B, undoes and redoes and turns a knob; the toolbar's timer
    // reads the undo history and the meter runs.
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    for (int n = 0; juce::Time::getMillisecondCounter() < end; ++n)
    {
        switch (n % 4)
        {
            case 0: toolbar.abButton.triggerClick(); break;
            case 1: toolbar.settingsBox.setSelectedId (korv::Toolbar::undoId); break;
            case 2: toolbar.settingsBox.setSelectedId (korv::Toolbar::redoId); break;
            default:
                undo.beginNewTransaction();
                setRaw (processor.core, kParameter_DravRozaz, 0.1f * (float) (n % 10));
                break;
        }

        pump (10);
    }

    stop = true;
    host.join();
    audio.join();
    EXPECT_GT (loads.load(), 20);
    EXPECT_GT (blocks.load(), 20);

    // Settled: one more background load, then the tree and its history follow it.
    std::thread last ([&] { processor.setStateInformation (chunks[0].getData(), (int) chunks[0].getSize()); });
    last.join();
    pump (200);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_EQ (valuesLoadedFrom (saved), valuesLoadedFrom (chunks[0]));
    EXPECT_EQ (rawValues (processor), valuesLoadedFrom (chunks[0]));
    EXPECT_FALSE (undo.canUndo());
}

TEST (BackgroundState, UndoOrRedoBeforeTheMessageThreadTookABackgroundLoadLeavesTheLoadInForce)
{
    // The product's editor shows no undo and redo arrows: they are checked on a core whose
    // product shows them.
    ASSERT_FALSE (DravikAudioProcessor().core.getPluginCapabilities().hasPresetBar);

    struct Case
    {
        const char* name;
        bool arrows, redo;
    };

    const auto chunk = stateWith ({ { kParameter_DravRozaz, 0.7f } });
    const auto restored = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (restored, nullptr);

    for (const auto& c : { Case { "menu undo", false, false }, Case { "menu redo", false, true },
                           Case { "undo arrow", true, false }, Case { "redo arrow", true, true } })
    {
        SCOPED_TRACE (c.name);
        EditorFixture plugin;
        CoreOnly presetBarCore (true);
        std::unique_ptr<DravikAudioProcessorEditor> editor;
        std::unique_ptr<korv::Toolbar> ownToolbar;
        korv::IPluginCore* core = &plugin.processor.core;
        std::function<void()> restore = [&] { plugin.processor.setStateInformation (chunk.getData(), (int) chunk.getSize()); };

        if (c.arrows)
        {
            core = &presetBarCore.core;
            ownToolbar = std::make_unique<korv::Toolbar> (*core, 383, 444);
            restore = [&] { core->loadState (restored.get(), true); };
        }
        else
        {
            editor = plugin.open();
        }

        auto& toolbar = c.arrows ? *ownToolbar : editor->panel.toolbar;
        auto& undo = *core->getParameterTree().undoManager;
        pump (50);

        setInTree (*core, kParameter_DravRozaz, 0.9f);
        setInTree (*core, kParameter_DravRozaz, 0.4f);
        if (c.redo)
            undo.undo();
        ASSERT_TRUE (c.redo ? undo.canRedo() : undo.canUndo());

        std::thread host (restore);
        host.join();
        ASSERT_EQ (raw (*core, kParameter_DravRozaz), 0.7f);

        // Handled at once, before the message loop runs again.
        if (c.arrows)
            toolbar.buttonClicked (c.redo ? &toolbar.redoButton : &toolbar.undoButton);
        else
            toolbar.settingsBox.setSelectedId (c.redo ? korv::Toolbar::redoId : korv::Toolbar::undoId, juce::sendNotificationSync);

        EXPECT_EQ (raw (*core, kParameter_DravRozaz), 0.7f);
        EXPECT_FALSE (undo.canUndo());
        EXPECT_FALSE (undo.canRedo());

        pump (100);
        EXPECT_EQ (raw (*core, kParameter_DravRozaz), 0.7f);
        EXPECT_EQ (treeValue (*core, kParameter_DravRozaz), 0.7f);
        EXPECT_FALSE (undo.canUndo());
    }
}

TEST (BackgroundState, WhileALoadOnAnotherThreadWaitsForTheHostTheMessageThreadIdlesAndSkipsUndo)
{
    const auto first = stateWith ({ { kParameter_DravRozaz, 0.2f } });
    const auto second = stateWith ({ { kParameter_DravRozaz, 0.7f } });

    EditorFixture f;
    auto& core = f.processor.core;
    auto& undo = *core.getParameterTree().undoManager;
    korv::Toolbar toolbar (core, 383, 444);
    SlowHost host;
    f.processor.addListener (&host);
    pump (50);
    setInTree (core, kParameter_DravRozaz, 0.9f);

    // A load leaves its tree for the message thread; the next one is held up by the host while
    // the message thread comes to put the first in place.
    std::thread ([&] { f.processor.setStateInformation (first.getData(), (int) first.getSize()); }).join();
    host.armed = true;
    std::thread loader ([&] { f.processor.setStateInformation (second.getData(), (int) second.getSize()); });

    while (! host.waiting)
        std::this_thread::yield();

    // Waiting idle costs this loop's own polling, a few per cent; retrying burns far more.
    const auto cpuStart = threadCpuSeconds();
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    while (juce::Time::getMillisecondCounterHiRes() - wallStart < 300.0)
        pump (10);
    const auto cpu = threadCpuSeconds() - cpuStart;
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    EXPECT_LT (cpu, wall / 5.0) << "message thread CPU " << cpu << " s in " << wall << " s";

    // An undo meanwhile is skipped, not waited for: the load ends the history anyway. Waiting
    // would last until the host is released below (or its 5 s cap), far past this bound.
    const auto undoStart = juce::Time::getMillisecondCounterHiRes();
    toolbar.settingsBox.setSelectedId (korv::Toolbar::undoId, juce::sendNotificationSync);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - undoStart, 2500.0);
    EXPECT_EQ (raw (core, kParameter_DravRozaz), 0.7f);
    EXPECT_TRUE (undo.canUndo());

    host.released.signal();
    loader.join();

    // The load posts its tree when it ends: the loop puts it in place, ending the history.
    pump (100);
    EXPECT_EQ (raw (core, kParameter_DravRozaz), 0.7f);
    EXPECT_EQ (treeValue (core, kParameter_DravRozaz), 0.7f);
    EXPECT_FALSE (undo.canUndo());
    f.processor.removeListener (&host);
}
