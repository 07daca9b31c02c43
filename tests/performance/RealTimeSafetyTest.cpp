// What the audio thread may do in processBlock: never allocate, take no lock but the meter's,
// and finish while other threads hold the locks of the parameter tree and the message thread.

#include "LockRecorder.h"

#include "plugin/PluginProcessor.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <random>
#include <thread>

namespace
{
void setRaw (DravikAudioProcessor& p, const juce::String& id, float raw)
{
    auto* parameter = p.core.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

// Drum-like material: noisy hits with fast decays over a low tone.
juce::AudioBuffer<float> drums (int channels, int samples, double rate)
{
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int i = 0; i < samples; ++i)
    {
        const double since = std::fmod (i / rate, 0.125);
        const float v = (float) (0.4 * noise (rng) * std::exp (-since / 0.02)
                                 + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 80.0 * i / rate));
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, v);
    }
    return b;
}

void useMono (DravikAudioProcessor& p)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
}

// Host-like block sizes: tiny, odd, typical, and longer than the prepared maximum.
const std::vector<int> blockSizes { 512, 1, 37, 64, 2048, 32, 4096, 300 };

// Runs blocks of the given sizes through the processor, changing Rozaz and bypass between
// blocks (outside `measure`), and calls `measure` around each processBlock alone.
template <typename Measure>
void runHostSession (DravikAudioProcessor& p, int channels, double rate, Measure&& measure)
{
    auto input = drums (channels, 16384, rate);
    juce::MidiBuffer midi;
    int start = 0, round = 0;

    for (int repeat = 0; repeat < 3; ++repeat)
    {
        for (int block : blockSizes)
        {
            // Parameter changes come from other threads in a host; here they sit outside the
            // measured call. Rozaz sweeps the whole range, bypass toggles every third block.
            setRaw (p, korv::kParameter_DravRozaz, (float) (round % 9) / 8.0f);
            setRaw (p, "GlobalBypass", (float) ((round / 3) % 2));
            ++round;

            if (start + block > input.getNumSamples())
                start = 0;
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), channels, start, block);
            start += block;

            measure ([&] { p.processBlock (view, midi); });
        }
    }
}
} // namespace

TEST (RealTimeSafety, ProcessBlockNeverAllocates)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (int prepared : { 64, 512 })
        {
            for (int channels : { 2, 1 })
            {
                DravikAudioProcessor p;
                if (channels == 1)
                    useMono (p);
                p.prepareToPlay (rate, prepared);

                std::size_t allocations = 0;
                int calls = 0;
                runHostSession (p, channels, rate, [&] (auto&& process)
                {
                    dravik::test::AllocationCounter counter;
                    process();
                    allocations += counter.count();
                    ++calls;
                });

                EXPECT_EQ (calls, 3 * (int) blockSizes.size());
                EXPECT_EQ (allocations, 0u) << rate << " Hz, prepared for " << prepared << ", " << channels << " channel(s)";
            }
        }
    }
}

TEST (RealTimeSafety, TheRecorderSeesLocks)
{
    // Without this the next test could pass by seeing nothing at all.
    std::mutex plain;
    std::recursive_mutex recursive;
    dravik::test::LockRecorder recorder;
    { const std::lock_guard<std::mutex> hold (plain); }
    { const std::lock_guard<std::recursive_mutex> hold (recursive); }
    { const juce::CriticalSection section; const juce::ScopedLock hold (section); }
    EXPECT_EQ (recorder.count(), 3u);
    EXPECT_EQ (recorder.lockAt (0), static_cast<const void*> (plain.native_handle()));
    EXPECT_EQ (recorder.lockAt (1), static_cast<const void*> (recursive.native_handle()));
}

TEST (RealTimeSafety, ProcessBlockTakesNoLockButTheMeterMutexOncePerBlock)
{
    for (int channels : { 2, 1 })
    {
        DravikAudioProcessor p;
        if (channels == 1)
            useMono (p);
        p.prepareToPlay (48000.0, 512);
        const void* meterMutex = p.meterRing.mutex.native_handle();

        int calls = 0;
        runHostSession (p, channels, 48000.0, [&] (auto&& process)
        {
            dravik::test::LockRecorder recorder;
            process();
            ++calls;

            ASSERT_EQ (recorder.count(), 1u) << "block " << calls;
            EXPECT_EQ (recorder.lockAt (0), meterMutex) << "block " << calls;
        });
        EXPECT_EQ (calls, 3 * (int) blockSizes.size());
    }
}

TEST (RealTimeSafety, ProcessBlockFinishesWhileTheTreeAndTheMessageThreadAreHeld)
{
    DravikAudioProcessor p;
    p.prepareToPlay (48000.0, 256);
    auto& tree = p.core.getParameterTree();

    juce::WaitableEvent lockHeld (true), audioFinished (true);

    // The tree notifies this listener from inside replaceState, with its state lock held: the
    // holder thread keeps it held until the audio thread is done (or ten seconds pass).
    struct Holder : juce::ValueTree::Listener
    {
        Holder (juce::WaitableEvent& held, juce::WaitableEvent& finished) : lockHeld (held), audioFinished (finished) {}

        void valueTreeRedirected (juce::ValueTree&) override
        {
            lockHeld.signal();
            audioFinished.wait (10000);
        }

        juce::WaitableEvent& lockHeld;
        juce::WaitableEvent& audioFinished;
    } holder (lockHeld, audioFinished);

    tree.state.addListener (&holder);
    const auto snapshot = tree.copyState();
    std::thread holderThread ([&] { tree.replaceState (snapshot); });
    ASSERT_TRUE (lockHeld.wait (10000));

    // The audio thread runs blocks while this thread, the message thread, dispatches nothing:
    // anything in processBlock waiting for the message manager's lock would never get it.
    auto input = drums (2, 256, 48000.0);
    std::atomic<int> blocksDone { 0 };
    std::thread audioThread ([&]
    {
        juce::MidiBuffer midi;
        for (int i = 0; i < 200; ++i)
        {
            juce::AudioBuffer<float> block (input);
            p.processBlock (block, midi);
            ++blocksDone;
        }
        audioFinished.signal();
    });

    const bool finished = audioFinished.wait (10000);
    EXPECT_TRUE (finished) << blocksDone.load() << " blocks done while the locks were held";

    // Should it have hung, give the message loop a chance so the threads can end.
    for (int i = 0; ! finished && i < 100 && blocksDone.load() < 200; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    audioThread.join();
    holderThread.join();
    tree.state.removeListener (&holder);
    EXPECT_EQ (blocksDone.load(), 200);
}
