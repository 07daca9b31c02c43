/*
 * Shared support for the widget tests. WidgetProcessor owns a parameter tree of seven parameters
 * with an undo manager. It registers a HostRecorder as its listener, which counts per parameter
 * index what a host would be told. Tests read these counts through the processor's id-based
 * accessors, which map an id to its parameter index. The free helpers drive and inspect widgets:
 * setFromHostThread writes from another thread, pump runs the message loop so queued updates land,
 * mouseAt and wheel build synthetic input, and pixelIs and render check drawn output.
 */
#pragma once

#include "support/BareProcessor.h"
#include "support/TestEnvironment.h"
#include "widgets/Vossel_ParameterAttachment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace dravik::test
{
// Parameter IDs of the fixture's tree.
inline const juce::String amountId { "amount" }; // 0..1, with a text function
inline const juce::String gainId { "gain" };     // -15..15 dB, default 0
inline const juce::String freqId { "freq" };     // skewed 20..20000, default 40
inline const juce::String threeId { "three" };   // "A", "B", "C"
inline const juce::String twoId { "two" };       // "Soft", "Hard"
inline const juce::String clipId { "clip" };     // bool "soft clip"
inline const juce::String soloId { "solo" };     // bool "solo"

// What the host hears: value changes and gesture brackets, per parameter index.
struct HostRecorder : juce::AudioProcessorListener
{
    // Every array below is indexed by parameter index, so the tree must stay below 16 parameters;
    // it has seven.
    static constexpr int maxParameters = 16;

    // Atomic because setFromHostThread notifies from a thread other than the one the test reads
    // on.
    std::atomic<int> changes[maxParameters] {};
    std::atomic<float> lastValue[maxParameters] {};
    std::atomic<int> begins[maxParameters] {};
    std::atomic<int> ends[maxParameters] {};

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // The index is used unchecked, which relies on the 16-parameter limit.
        ++changes[index];
        lastValue[index] = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    void clear()
    {
        // Resets the three counters only; lastValue keeps the last value each parameter sent.
        for (int i = 0; i < maxParameters; ++i)
            changes[i] = begins[i] = ends[i] = 0;
    }
};

// A processor holding a parameter tree shaped as the core's: type "Parameters", its own
// undo manager of 30000 units and 30 transactions.
class WidgetProcessor : public BareProcessor
{
public:
    // undoManager is declared before tree, so it exists when tree takes its address. The listener
    // is added in the body, after all members are built, and the destructor removes it before host
    // is destroyed.
    WidgetProcessor() : tree (*this, &undoManager, "Parameters", layout()) { addListener (&host); }
    ~WidgetProcessor() override { removeListener (&host); }

    // Dereferences the lookup unchecked, so an id that is not in the tree is undefined behaviour;
    // every accessor below goes through here.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *tree.getParameter (id); }
    int indexOf (const juce::String& id) { return parameter (id).getParameterIndex(); }

    int changes (const juce::String& id) { return host.changes[indexOf (id)]; }
    float lastHostValue (const juce::String& id) { return host.lastValue[indexOf (id)]; }
    int begins (const juce::String& id) { return host.begins[indexOf (id)]; }
    int ends (const juce::String& id) { return host.ends[indexOf (id)]; }

    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState tree;
    HostRecorder host;

private:
    // Parameters are added in this order, which gives their indices: amount 0, gain 1, freq 2,
    // three 3, two 4, clip 5, solo 6.
    static juce::AudioProcessorValueTreeState::ParameterLayout layout()
    {
        using Float = juce::AudioParameterFloat;
        juce::AudioProcessorValueTreeState::ParameterLayout l;

        // Text is the rounded percentage, so 0.5 shows as "50 %".
        l.add (std::make_unique<Float> (
            juce::ParameterID { amountId, 1 }, "Amount", juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return juce::String (juce::roundToInt (v * 100.0f)) + " %"; })));

        // Text has one decimal place, so 6 shows as "6.0 dB".
        l.add (std::make_unique<Float> (
            juce::ParameterID { gainId, 1 }, "Gain", juce::NormalisableRange<float> (-15.0f, 15.0f), 0.0f,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                [] (float v, int) { return juce::String (v, 1) + " dB"; })));

        juce::NormalisableRange<float> freqRange (20.0f, 20000.0f);
        // Skewing puts 1000 Hz at normalised 0.5 instead of the midpoint of the 20..20000 span.
        freqRange.setSkewForCentre (1000.0f);
        l.add (std::make_unique<Float> (juce::ParameterID { freqId, 1 }, "Frequency", freqRange, 40.0f));

        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { threeId, 1 }, "Three",
                                                             juce::StringArray { "A", "B", "C" }, 0));
        l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { twoId, 1 }, "Mode",
                                                             juce::StringArray { "Soft", "Hard" }, 0));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { clipId, 1 }, "soft clip", false));
        l.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { soloId, 1 }, "solo", false));
        return l;
    }
};

// Runs the message loop for ms milliseconds, so that notifications posted to the message thread
// are delivered before the test checks.
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Sets a parameter the way a host does from its own thread, and waits for that thread.
inline void setFromHostThread (juce::RangedAudioParameter& p, std::initializer_list<float> normalisedValues)
{
    // The values are copied into the thread. p is captured by reference and stays valid because
    // join waits before the function returns.
    std::vector<float> values (normalisedValues);
    std::thread t ([&p, values] {
        for (auto v : values)
            p.setValueNotifyingHost (v);
    });
    t.join();
}

// A kit listener that records every call it gets.
struct RecordingListener : korv::Vossel_ParameterListener
{
    // Records the call first and then runs onCall, so a test can act from inside the callback and
    // still see the call recorded.
    void parameterChangeCallback (juce::String id, float value) override
    {
        ids.add (id);
        values.push_back (value);

        if (onCall)
            onCall();
    }

    juce::StringArray ids;
    std::vector<float> values;
    std::function<void()> onCall;
};

// A synthetic mouse event on the main mouse source (works without a display).
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {},
                                 int clicks = 1, juce::Point<float> downPosition = { -1.0f, -1.0f },
                                 juce::Time time = juce::Time::getCurrentTime())
{
    // A negative x marks "no down position", and the press is then taken at the event's own
    // position.
    if (downPosition.x < 0.0f)
        downPosition = position;

    // The same time serves as both event time and mouse-down time, and clicks sets the click count
    // the component sees.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, time,
                             downPosition, time, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    // Value-initialised first, then every field the tests rely on is set explicitly.
    juce::MouseWheelDetails w {};
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = reversed;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// Each modifier set includes the left button, so events built with it read as a press or drag with
// the button held.
inline const juce::ModifierKeys shiftKey { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys altKey { juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

// Colour of a pixel, and a colour check with a small tolerance per channel.
inline ::testing::AssertionResult pixelIs (const juce::Image& image, float ux, float uy, juce::Colour want,
                                           int tolerance = 6)
{
    // ux and uy are fractions of the image size, truncated. For example, 0.5 on a 110 px wide
    // image gives x 55; a fraction of 1.0 would land just outside the image.
    const auto x = (int) (ux * (float) image.getWidth());
    const auto y = (int) (uy * (float) image.getHeight());
    const auto got = image.getPixelAt (x, y);
    // The tolerance is inclusive and per channel, so a difference of exactly 6 still passes by
    // default.
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (got.getAlpha(), want.getAlpha()) && close (got.getRed(), want.getRed())
        && close (got.getGreen(), want.getGreen()) && close (got.getBlue(), want.getBlue()))
        return ::testing::AssertionSuccess();

    // Reports the sampled pixel position and both colours in hex.
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << got.toString()
                                         << ", expected 0x" << want.toString();
}

// Renders a component (children included) into an image and leaves it in the artefact folder.
inline juce::Image render (juce::Component& c, const juce::String& artefactName = {},
                           juce::Colour ground = juce::Colours::transparentBlack)
{
    // jmax keeps the image at least 1 by 1, so a component with zero width or height still
    // renders.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
    {
        juce::Graphics g (image);
        // The ground is filled first, so the component's drawing is composited over it.
        g.fillAll (ground);
        c.paintEntireComponent (g, false);
    }

    if (artefactName.isNotEmpty())
    {
        auto file = artefactFolder().getChildFile ("widgets").getChildFile (artefactName + ".png");
        file.getParentDirectory().createDirectory();
        // The old file is deleted first because juce::FileOutputStream appends to an existing
        // file.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    return image;
}
} // namespace dravik::test
