#pragma once

#include "about/UpdateCheckRunner.h"
#include "core/GUIMeterValueTimer.h"
#include "core/DelayRing.h"
#include "core/PluginCore.h"
#include "modules/DravikFreeFactory.h"

// The one object the host's plug-in wrapper talks to: it sets up the core and the meter ring,
// hands every block to the core and wraps the core's state for the host.
class DravikAudioProcessor : public juce::AudioProcessor
{
public:
    DravikAudioProcessor();
    ~DravikAudioProcessor() override;

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    // The host's own bypass: the input, delayed by the reported latency so it keeps time.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    GUIMeterValueTimer meterRing;
    korv::DravikFreeFactory factory;
    korv::PluginCore core;

private:
    // Work space handed to the modules; built once when first prepared, never on the audio thread.
    korv::RenderInfo renderInfo;
    korv::DelayRing bypassDelay;

    // Every instance holds the process's update-check runner, so running checks are stopped and
    // joined when the last instance goes, before the plug-in's code can be unloaded.
    std::shared_ptr<UpdateCheckRunner> updateChecks { UpdateCheckRunner::acquire() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikAudioProcessor)
};
