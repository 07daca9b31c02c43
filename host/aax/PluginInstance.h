#pragma once

#include "host/aax/AaxInterface.h"
#include "host/aax/InstanceFactory.h"
#include "host/aax/Registration.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace korv::aax
{
class EditorView;

// What the host talks to for one insert: publishes the processor's parameters plus the host's
// own "Master Bypass", keeps the state chunk under 'juce', and runs the processor's blocks,
// preparing again whenever a block is longer than the last prepared maximum.
class PluginInstance final : public IPluginInstance,
                             private juce::AudioProcessorListener
{
public:
    static constexpr int initialMaximumBlockSize = 1024;

    PluginInstance (std::unique_ptr<juce::AudioProcessor> processor, const ComponentConfig& config,
                    bool offline);
    ~PluginInstance();

    // In-process access for the layer itself and its tests; not part of the host contract.
    juce::AudioProcessor& getProcessor() noexcept { return *processor; }
    int getMaximumBlockSize() const noexcept { return maximumBlockSize; }
    bool isOffline() const noexcept { return offline; }

    // The instance behind a host's pointer, when this library made it and it is still alive.
    static PluginInstance* fromHost (IPluginInstance* instance);

    // Views register themselves; the instance closes those still registered as it goes.
    void addView (EditorView& view);
    void removeView (EditorView& view);

    void release() override;
    void setHostNotifications (IHostNotifications* host) override;

    Result initialise (double sampleRate) override;
    // Channels of the input and of the output: the layer registers only layouts with as many
    // channels in as out.
    std::int32_t numChannels() const override { return channels; }
    std::int32_t latencySamples() const override { return processor->getLatencySamples(); }
    Result process (const float* const* inputs, float* const* outputs,
                    std::int32_t numChannels, std::int32_t numSamples) override;

    std::int32_t numParameters() const override { return std::int32_t (published.size()); }
    std::int32_t findParameter (const char* parameterId) const override;
    Result getParameterInfo (std::int32_t index, ParameterInfo* info) const override;
    Result getParameterValue (std::int32_t index, double* normalised) const override;
    Result setParameterValue (std::int32_t index, double normalised) override;
    Result plainToNormalised (std::int32_t index, double plain, double* normalised) const override;
    Result normalisedToPlain (std::int32_t index, double normalised, double* plain) const override;
    Result getParameterText (std::int32_t index, double normalised, char* text, std::int32_t capacity) const override;

    std::int32_t numChunks() const override { return 1; }
    FourCharCode chunkId (std::int32_t index) const override;
    Result getChunkSize (FourCharCode chunkId, std::int32_t* size) override;
    Result getChunk (FourCharCode chunkId, void* data, std::int32_t capacity, std::int32_t* written) override;
    Result setChunk (FourCharCode chunkId, const void* data, std::int32_t size) override;

private:
    struct Published
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        std::string id;
        std::string name;
    };

    void prepare();
    const Published* at (std::int32_t index) const;
    void reportAllValues();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    LiveObject liveObject;
    std::unique_ptr<juce::AudioProcessor> processor;
    const ComponentConfig config;
    const bool offline;
    int channels = 0;

    juce::AudioParameterBool masterBypass;
    std::vector<Published> published;   // the processor's parameters in its order, then the bypass
    std::atomic<int> parameterSetByHost { -1 };

    IHostNotifications* host = nullptr;
    bool initialised = false;
    double sampleRate = 0.0;
    int maximumBlockSize = initialMaximumBlockSize;
    juce::AudioBuffer<float> work;
    juce::MidiBuffer midi;
    juce::MemoryBlock chunkSnapshot;
    std::vector<EditorView*> views;
};
} // namespace korv::aax
