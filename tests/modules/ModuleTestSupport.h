#pragma once

#include "modules/DravikFreeModule.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/TestSignals.h"

#include <array>
#include <atomic>
#include <vector>

namespace dravik::test
{
// A module wired to parameter values owned by the test, as the core would wire it to its tree.
struct ModuleFixture
{
    ModuleFixture();

    void prepare (double sampleRate, int maximumBlockSize, int numChannels = 2);

    // Renders input through the module in consecutive blocks of the given sizes (repeated
    // cyclically) and returns the output.
    juce::AudioBuffer<float> process (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes);

    std::array<std::atomic<float>, korv::numDravikParameters> values;
    korv::DravikFreeModule module;
    korv::RenderInfo info;
};

// Default raw value of each module parameter, in parameter-list order.
std::array<float, korv::numDravikParameters> defaultParameterValues();

// Deterministic broadband test material (tones plus noise) at the given level.
juce::AudioBuffer<float> makeTestSignal (double sampleRate, int numSamples, float level, int seed = 1);

float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// Peak over RMS of all channels from startSample on.
double crestFactor (const juce::AudioBuffer<float>& buffer, int startSample);
} // namespace dravik::test
