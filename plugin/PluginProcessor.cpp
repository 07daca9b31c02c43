#include "plugin/PluginProcessor.h"

#include "about/GUIAboutPage.h"
#include "core/StateEnvelope.h"
#include "editor/PluginEditor.h"
#include "editor/Toolbar.h"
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

namespace
{
// The settings menu's "About" runs the about page. Installed once per process, so a factory that
// a test puts in place later stays in place.
void installAboutPage()
{
    static const bool installed = []
    {
        korv::Toolbar::aboutPageFactory() = [] (std::shared_ptr<CustomLookAndFeel> look) -> std::unique_ptr<juce::Component>
        {
            return std::make_unique<GUIAboutPage> (std::move (look));
        };
        return true;
    }();

    juce::ignoreUnused (installed);
}
} // namespace

juce::AudioProcessorEditor* DravikAudioProcessor::createEditor()
{
    installAboutPage();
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
    // The ring would hand a NaN on to the host a latency later; the core's render does the same.
    korv::PluginCore::zeroNonFiniteSamples (buffer, buffer.getNumSamples());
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
    // Anything but a well-formed envelope around a state that passes the outside-XML checks
    // restores nothing. The envelope is read by our own reader rather than by JUCE's, which would
    // take the text with no checks at all.
    const auto state = korv::readState (data, sizeInBytes > 0 ? (size_t) sizeInBytes : 0);
    core.handlePresetLoad (state.xml.get(), true);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new DravikAudioProcessor();
}
