/*
 * Drives DravikAudioProcessor the way a host does. Raw parameter values are set through the core's
 * parameter tree, the processor is prepared at a rate and block size, and audio goes through
 * processBlock or processBlockBypassed in slices that alias one buffer, so processing happens in
 * place. The tests pin down the fixed answers and the accepted bus layouts. They also cover the
 * 61-sample latency and how the plug-in's bypass and the host's bypass line up with it, block-size
 * independence, Rozaz's effect on crest factor, allocation, the meter frame and reset. The saved
 * state layout is checked too, with malformed chunks, and parameters always change between blocks,
 * never during one.
 */
#include "plugin/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/StateChunks.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using dravik::test::savedStateChunk;
using Layout = juce::AudioProcessor::BusesLayout;

// setValueNotifyingHost expects a normalised value, so the raw value is converted first.
void setRaw (DravikAudioProcessor& p, const juce::String& id, float raw)
{
    auto* parameter = p.core.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (raw));
}

float raw (DravikAudioProcessor& p, const juce::String& id)
{
    // Reads the tree's raw atomic, so results compare in parameter units and not as 0 to 1 values.
    return p.core.getParameterTree().getRawParameterValue (id)->load();
}

// The shared drum loop, as many samples and channels as asked, quiet enough to leave headroom.
juce::AudioBuffer<float> drums (int channels, int samples, double rate)
{
    // Asking for (samples + 1) / rate seconds makes the loop at least `samples` long, and setSize
    // then trims it to exactly that length. For example, 20000 samples at 44100 Hz asks for 20001
    // / 44100 s.
    auto loop = dravik::test::makeDrumLoop (rate, (samples + 1) / rate, 0.03f, channels);
    loop.setSize (channels, samples, true);
    return loop;
}

juce::AudioBuffer<float> process (DravikAudioProcessor& p, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The input is copied, so the caller's buffer stays intact while each block view processes out
    // in place.
    auto out = input;
    juce::MidiBuffer midi;
    for (int start = 0; start < out.getNumSamples(); start += blockSize)
    {
        // The last slice is shorter: 20000 samples in blocks of 4096 give four full blocks and
        // then 3616.
        const int n = juce::jmin (blockSize, out.getNumSamples() - start);
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
        p.processBlock (block, midi);
    }
    return out;
}

float crestFactor (const juce::AudioBuffer<float>& b, int from)
{
    // Peak over RMS on channel 0 from `from` to the end; 4800 skips the first 0.1 s at 48 kHz.
    const int n = b.getNumSamples() - from;
    return b.getMagnitude (0, from, n) / b.getRMSLevel (0, from, n);
}
} // namespace

TEST (Processor, FixedAnswers)
{
    DravikAudioProcessor p;
    EXPECT_EQ (p.getName(), "Dravik-Free");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_TRUE (p.hasEditor());
    // No bypass parameter is reported to the host, so GlobalBypass is not handed to hosts as their
    // bypass.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
}

TEST (Processor, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    DravikAudioProcessor p;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();
    const auto none = juce::AudioChannelSet::disabled();

    struct Case { juce::AudioChannelSet in, out; bool accepted; };
    for (const auto& c : { Case { mono, mono, true }, Case { stereo, stereo, true }, Case { stereo, mono, false },
                           Case { mono, stereo, false }, Case { surround, surround, false }, Case { none, stereo, false },
                           Case { none, mono, false } })
    {
        Layout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // Only matching mono or stereo pairs are accepted; mismatched pairs, 5.1 and a disabled
        // input are all refused.
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, LatencyIs61AtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        DravikAudioProcessor p;
        p.prepareToPlay (rate, 512);
        EXPECT_EQ (p.getLatencySamples(), 61) << rate;
    }
}

TEST (Processor, BypassedImpulseComesOutExactly61SamplesLater)
{
    DravikAudioProcessor p;
    setRaw (p, "DravRozaz", 0.5f);
    setRaw (p, "GlobalBypass", 1.0f);
    setRaw (p, "InputGain", 8.0f);
    p.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> input (2, 1024);
    input.clear();
    input.setSample (0, 10, 0.7f);
    input.setSample (1, 20, -0.3f);
    const auto out = process (p, input, 256);

    // Exact equality: the left impulse at sample 10 must appear at 71 and the right one at 20 at
    // 81. InputGain 8 and Rozaz leave the bypassed output untouched.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (out.getSample (ch, i), i >= 61 ? input.getSample (ch, i - 61) : 0.0f) << ch << " " << i;
}

TEST (Processor, OutputDoesNotDependOnHostBlockSizes)
{
    const auto input = drums (2, 20000, 44100.0);
    auto run = [&] (int block)
    {
        // A fresh processor for each run, so no state carries over between block sizes.
        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", 0.85f);
        p.prepareToPlay (44100.0, 512);
        return process (p, input, block);
    };

    const auto reference = run (512);
    // Blocks of 1, 37 and 4096 must match the 512 run bit for bit, and 4096 is larger than the
    // prepared maximum.
    for (int block : { 1, 37, 4096 })
    {
        const auto out = run (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i)) << block << " " << i;
    }
}

TEST (Processor, RozazShapesTheCrestFactorOfDrums)
{
    const double rate = 48000.0;
    const auto input = drums (2, 48000 * 2, rate);
    auto crestAt = [&] (float rozaz)
    {
        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", rozaz);
        p.prepareToPlay (rate, 512);
        return crestFactor (process (p, input, 512), 4800);
    };

    // 0.5 is the neutral setting. 1.0 must raise the crest factor by more than 10 % and 0.0 must
    // lower it by as much, while 0.75 and 0.25 only need to move it in the matching direction.
    const float neutral = crestAt (0.5f);
    EXPECT_GT (crestAt (1.0f), neutral * 1.1f);
    EXPECT_GT (crestAt (0.75f), neutral);
    EXPECT_LT (crestAt (0.0f), neutral / 1.1f);
    EXPECT_LT (crestAt (0.25f), neutral);
}

TEST (Processor, ProcessingAllocatesNothingAcrossBlockSizesBypassAndRozaz)
{
    DravikAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    auto input = drums (2, 4096, 48000.0);
    juce::MidiBuffer midi;

    int round = 0;
    std::size_t allocations = 0;
    for (int block : { 512, 32, 1, 4096, 300 })
    {
        // Parameter changes come from the message thread; only the block itself is counted.
        setRaw (p, "DravRozaz", (float) (round % 5) * 0.25f);
        setRaw (p, "GlobalBypass", (float) (round++ % 2));
        // Each view starts at sample 0 of input, and the 4096 block spans the whole buffer.
        juce::AudioBuffer<float> b (input.getArrayOfWritePointers(), 2, 0, block);
        dravik::test::AllocationCounter counter;
        p.processBlock (b, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (Processor, MonoInsertMetersOneChannel)
{
    DravikAudioProcessor p;
    Layout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (layout));
    p.prepareToPlay (48000.0, 1024);

    juce::AudioBuffer<float> block (1, 1024);
    for (int i = 0; i < 1024; ++i)
        block.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    juce::MidiBuffer midi;
    p.processBlock (block, midi);

    std::vector<float> frame;
    // A frame holds one value per channel, so a mono layout yields a single positive level.
    p.meterRing.readFrame (frame);
    ASSERT_EQ (frame.size(), 1u);
    EXPECT_GT (frame[0], 0.0f);
}

// The host's own bypass keeps time with the processed path: the input comes out as it is,
// delayed by the reported latency, with no render and no meter frame.
TEST (Processor, HostBypassDelaysByTheLatencyAndWritesNoMeterFrame)
{
    DravikAudioProcessor p;
    // Read before prepareToPlay, because hosts can ask for the latency that early.
    EXPECT_EQ (p.getLatencySamples(), 61);   // before any prepare: hosts read it that early
    p.prepareToPlay (48000.0, 1024);
    auto input = drums (2, 1024, 48000.0);
    auto block = input;
    juce::MidiBuffer midi;
    {
        dravik::test::AllocationCounter counter;
        p.processBlockBypassed (block, midi);
        EXPECT_EQ (counter.count(), 0u);
    }

    // Host bypass must reproduce the input exactly, shifted by 61 samples, with zeros before that.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ (block.getSample (ch, i), i >= 61 ? input.getSample (ch, i - 61) : 0.0f) << ch << " " << i;

    std::vector<float> frame;
    p.meterRing.readFrame (frame);
    // An empty frame shows that host bypass wrote nothing to the meter ring.
    EXPECT_TRUE (frame.empty());
}

// Switching between the host's bypass and processing (at Rozaz 0.5 with the plug-in's own
// bypass on, which is the input delayed too) never shifts the audio in time.
TEST (Processor, SwitchingTheHostBypassKeepsTheTiming)
{
    DravikAudioProcessor p;
    setRaw (p, "GlobalBypass", 1.0f);
    p.prepareToPlay (48000.0, 128);

    const auto input = drums (2, 128 * 12, 48000.0);
    auto out = input;
    juce::MidiBuffer midi;
    for (int b = 0; b < 12; ++b)
    {
        juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), 2, b * 128, 128);
        // Blocks 1, 4, 7 and 10 use host bypass, and the others process with the plug-in's own
        // bypass on, so every host-bypass block is followed by a processed block 3, 6 or 9.
        if (b % 3 == 1)
            p.processBlockBypassed (block, midi);
        else
            p.processBlock (block, midi);
    }

    // Blocks after a switch: the first 61 samples of each switch may mix the two histories,
    // so compare from the second block of each run on.
    for (int b : { 3, 6, 9 })
        for (int ch = 0; ch < 2; ++ch)
            for (int i = b * 128 + 64; i < (b + 1) * 128; ++i)
                ASSERT_NEAR (out.getSample (ch, i), input.getSample (ch, i - 61), 1e-6f) << ch << " " << i;
    // Comparisons start 64 samples into each block, which is past the 61 samples where the two
    // histories may mix. Host-bypassed blocks must match exactly, while processed ones are held to
    // 1e-6.
    for (int b : { 1, 4, 7, 10 })
        for (int ch = 0; ch < 2; ++ch)
            for (int i = b * 128 + 64; i < (b + 1) * 128; ++i)
                ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i - 61)) << ch << " " << i;
}

// A host's reset (a transport jump) forgets every bit of old audio: silence in, silence out.
TEST (Processor, ResetLeavesNoOldAudioBehind)
{
    for (bool hostBypass : { false, true })
    {
        SCOPED_TRACE (hostBypass);
        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", 1.0f);
        p.prepareToPlay (48000.0, 512);

        auto loud = dravik::test::makeDrumLoop (48000.0, 0.1, 0.9f, 2);
        loud.setSize (2, 4096, true);
        juce::MidiBuffer midi;
        for (int start = 0; start < 4096; start += 512)
        {
            juce::AudioBuffer<float> block (loud.getArrayOfWritePointers(), 2, start, 512);
            hostBypass ? p.processBlockBypassed (block, midi) : p.processBlock (block, midi);
        }

        // Reset comes between the loud audio and the silence, and the loop above runs once with
        // processing and once with host bypass.
        p.reset();

        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        hostBypass ? p.processBlockBypassed (silence, midi) : p.processBlock (silence, midi);
        // Exactly zero, not merely small: any residue left in a delay line or filter fails this.
        EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f);
    }
}

TEST (Processor, StateChunkHasTheEnvelopeAndRoundTrips)
{
    DravikAudioProcessor p;
    setRaw (p, "DravRozaz", 0.8f);
    setRaw (p, "InputGain", -4.5f);
    setRaw (p, "DravStereoMode", 2.0f);
    // The preset path is saved alongside the parameters and must come back too.
    p.core.getPresetManager().setPresetPath ("/presets/Punchy.kv");

    juce::MemoryBlock state;
    p.getStateInformation (state);
    const auto* bytes = static_cast<const char*> (state.getData());
    ASSERT_GT (state.getSize(), 9u);
    // Layout: a 4-byte magic, a little-endian length at offset 4, the text from offset 8, and a
    // final zero byte, so the size is length + 9. A length of 300 gives 309 bytes.
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    EXPECT_EQ (length, state.getSize() - 9);
    EXPECT_EQ (bytes[state.getSize() - 1], 0);
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8), length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Dravik "));
    // The XML is written on a single line.
    EXPECT_FALSE (text.containsChar ('\n'));

    DravikAudioProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (raw (other, "DravRozaz"), 0.8f);
    EXPECT_FLOAT_EQ (raw (other, "InputGain"), -4.5f);
    // A choice parameter must come back exactly, not nearly.
    EXPECT_EQ (raw (other, "DravStereoMode"), 2.0f);
    EXPECT_EQ (other.core.getPresetManager().getPresetPath(), "/presets/Punchy.kv");
}

TEST (Processor, MalformedChunksRestoreNothing)
{
    const juce::String good ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Dravik PresetLocation=\"/x.kv\"><Parameters>"
                             "<PARAM id=\"DravRozaz\" value=\"0.9\"/></Parameters></Dravik>");
    auto valid = savedStateChunk (good.toStdString(), (juce::uint32) good.getNumBytesAsUTF8());

    auto wrongMagic = valid;
    wrongMagic[0] = 'X';
    auto zeroLength = savedStateChunk (good.toStdString(), 0);
    auto notXml = savedStateChunk ("this is not xml at all", 22);
    // Eight bytes is the header alone, with no text.
    std::vector<char> tooShort (valid.begin(), valid.begin() + 8);
    // Text that grew after saving, as a hand edit makes it: only the stored length is read.
    auto grown = savedStateChunk (good.toStdString(), (juce::uint32) good.getNumBytesAsUTF8() - 5);

    // The grown chunk stores a length 5 bytes short, so the text read ends inside the closing tag
    // and cannot parse. Each bad chunk must leave Rozaz at 0.3 and the preset path unchanged, so
    // nothing is applied in part.
    for (auto* bad : { &wrongMagic, &zeroLength, &notXml, &tooShort, &grown })
    {
        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", 0.3f);
        const auto path = p.core.getPresetManager().getPresetPath();
        p.setStateInformation (bad->data(), (int) bad->size());
        EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), 0.3f);
        EXPECT_EQ (p.core.getPresetManager().getPresetPath(), path);
    }

    // A stored length beyond the data: only what is there is read.
    auto longer = savedStateChunk (good.toStdString(), 100000);
    DravikAudioProcessor p;
    // Reading is bounded by the data actually given, so the whole XML parses and restores Rozaz
    // 0.9 and the path /x.kv.
    p.setStateInformation (longer.data(), (int) longer.size());
    EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), 0.9f);
    EXPECT_EQ (p.core.getPresetManager().getPresetPath(), "/x.kv");
}
