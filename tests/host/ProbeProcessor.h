#pragma once

// A small processor that records what the layer asks of it, for tests that must not depend on
// the product's own processor.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace dravik::test
{
// What every probe records; reset by each test.
struct ProbeRecord
{
    int constructed = 0;
    std::set<std::pair<juce::String, juce::String>> layoutsAsked;   // main input, main output
    std::vector<int> preparedBlockSizes;
    std::vector<bool> nonRealtimeWhileProcessing;
    int blocksProcessed = 0;
};

class ProbeProcessor : public juce::AudioProcessor
{
public:
    static inline ProbeRecord record;
    // Which layouts the probe accepts; mono to mono and stereo to stereo when empty.
    static inline std::function<bool (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)> accepts;

    static void resetRecord()
    {
        record = {};
        accepts = nullptr;
    }

    static juce::AudioProcessor* create() { return new ProbeProcessor(); }

    ProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          tree (*this, nullptr, "Parameters",
                { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "Gain" }, "Gain",
                                                               juce::NormalisableRange<float> (0.0f, 2.0f), 1.0f),
                  std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "Flag" }, "Flag", false),
                  std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "Mode" }, "Mode",
                                                                juce::StringArray { "A", "B", "C" }, 0) })
    {
        ++record.constructed;
    }

    const juce::String getName() const override { return "Probe"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto in = layout.getMainInputChannelSet();
        const auto out = layout.getMainOutputChannelSet();
        record.layoutsAsked.insert ({ in.getDescription(), out.getDescription() });
        if (accepts)
            return accepts (in, out);
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) && in == out;
    }

    void prepareToPlay (double, int samplesPerBlock) override
    {
        record.preparedBlockSizes.push_back (samplesPerBlock);
        setLatencySamples (7);
    }

    // Halves the signal, so a test can tell processed audio from bypassed audio.
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        record.nonRealtimeWhileProcessing.push_back (isNonRealtime());
        ++record.blocksProcessed;
        buffer.applyGain (0.5f);
    }

    // Bypassed, the input comes back as it is: the double reports a latency only so that the
    // instance has one to report, and JUCE's own bypass insists there is none.
    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    void getStateInformation (juce::MemoryBlock& data) override
    {
        if (auto xml = tree.copyState().createXml())
            copyXmlToBinary (*xml, data);
    }

    void setStateInformation (const void* data, int size) override
    {
        if (auto xml = getXmlFromBinary (data, size))
            tree.replaceState (juce::ValueTree::fromXml (*xml));
    }

    juce::AudioProcessorValueTreeState tree;
};
} // namespace dravik::test
