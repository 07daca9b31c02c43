#include "plugin/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "modules/DravikFreeModule.h"

DravikAudioProcessor::DravikAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      core (*this, factory)
{
    // Hosts may ask before the first prepare; the latency does not depend on it.
    setLatencySamples (core.getLatencyInSamples());
}

DravikAudioProcessor::~DravikAudioProcessor() = default;

const juce::String DravikAudioProcessor::getName() const { return JucePlugin_Name; }

juce::AudioProcessorEditor* DravikAudioProcessor::createEditor()
{
    return new DravikAudioProcessorEditor (*this, core, meterRing);
}

bool DravikAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == out;
}

void DravikAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    korv::RenderSpec spec;
    spec.sampleRate = sampleRate;
    spec.numChannels = 2;
    spec.maximumBlockSize = samplesPerBlock;
    core.prepare (spec);

    meterRing.prepare (sampleRate, samplesPerBlock, getTotalNumInputChannels());
    renderInfo.allocateScratch();
    // The module's band buffers are first written by the first block: their pages are touched
    // here instead, so that block costs what any other does.
    korv::DravikFreeModule::touchScratch (renderInfo, juce::jmin (samplesPerBlock, korv::DravikFreeModule::maxSamplesPerBlock));

    const int latency = core.getLatencyInSamples();
    bypassDelay.prepare (getTotalNumInputChannels(), latency, samplesPerBlock);
    bypassDelay.setDelay (latency);
    setLatencySamples (latency);
}

void DravikAudioProcessor::reset()
{
    core.reset();
    bypassDelay.clear();
}

void DravikAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Flush-to-zero and denormals-are-zero for the whole call, restored on return.
    juce::ScopedNoDenormals noDenormals;

    // A host that processes before preparing gets its audio back untouched.
    if (! renderInfo.hasScratch())
        return;

    renderInfo.numSamples = buffer.getNumSamples();
    renderInfo.isNonRealtime = isNonRealtime();

    core.render (buffer, renderInfo);
    meterRing.writeBlock (buffer);
}

void DravikAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    bypassDelay.process (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void DravikAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement element (core.getStateTag());
    core.handlePresetSave (&element, true);

    destData.reset();
    copyXmlToBinary (element, destData);
}

void DravikAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything but a well-formed envelope around parseable XML restores nothing.
    auto element = getXmlFromBinary (data, sizeInBytes);
    core.handlePresetLoad (element.get(), true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DravikAudioProcessor();
}
