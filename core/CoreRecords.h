#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

namespace korv
{
// What a receiver of prepare will be asked to render. Every receiver leaves it as it found it.
struct RenderSpec
{
    double sampleRate = 44100.0;
    int numChannels = 2;
    int maximumBlockSize = 0;
};

// Per-block render argument. The scratch set is work space for modules; its contents are
// undefined at the start of every block. It is built once (allocateScratch) and reused, so the
// audio thread never allocates it.
struct RenderInfo
{
    static constexpr int numScratchBuffers = 6;
    static constexpr int scratchChannels = 2;
    static constexpr int scratchSamplesPerBuffer = 131072;
    // Longest piece of a host block rendered at once: four times oversampled it fills one
    // scratch buffer. Longer blocks are rendered in parts.
    static constexpr int maxHostSamplesPerPart = scratchSamplesPerBuffer / 4;

    RenderInfo() = default;
    RenderInfo (const RenderInfo&) = delete;
    RenderInfo& operator= (const RenderInfo&) = delete;

    // Sizes the storage and points the six views into it; does nothing when already built.
    void allocateScratch();
    bool hasScratch() const noexcept { return scratchStorage.getNumSamples() > 0; }

    int numSamples = 0;
    bool isNonRealtime = false;
    juce::AudioBuffer<float> scratchStorage;
    std::array<juce::AudioBuffer<float>, numScratchBuffers> scratchBuffers;
};
} // namespace korv

struct ProductInfo
{
    juce::String company;
    juce::String productName;
    juce::String version;
    juce::String presetExtension;
    juce::String defaultPresetPath;
    int major = 0;
    int minor = 0;
    int patch = 0;
};

struct PluginCapabilities
{
    bool hasPresetBar = false;
    bool hasBypass = false;
    bool hasMix = false;
    bool hasMixLock = false;
    bool hasOutputGain = false;
    juce::Range<float> outputGainRange;
    bool hasInputGain = false;
    juce::Range<float> inputGainRange;
    int oversamplingFactor = 1;
};

struct ModuleInfo
{
    juce::String moduleId;
    juce::String moduleName;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;
    std::vector<std::atomic<float>*> parameterValues;
    int latencyInSamples = 0;
};
