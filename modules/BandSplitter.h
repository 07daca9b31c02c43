#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace korv
{
// Three-band Linkwitz-Riley split whose bands sum back to an all-pass version of the input.
// The low band goes through an all-pass at the high crossover so it keeps phase with the others.
class BandSplitter
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // Splits the first numSamples of the first numChannels channels of input into the three
    // band buffers; filter cutoffs are taken from the crossovers at the start of the block.
    void split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                juce::AudioBuffer<float>& middle, juce::AudioBuffer<float>& high,
                int numChannels, int numSamples) noexcept;

    int numBands = 3;
    std::array<float, 2> crossovers { 40.0f, 20000.0f }; // Hz, low then high
    juce::dsp::LinkwitzRileyFilter<float> filter0;
    juce::dsp::LinkwitzRileyFilter<float> filter1;
    juce::dsp::LinkwitzRileyFilter<float> filter2;

    // Tiny filter states are zeroed once every this many samples.
    static constexpr int snapInterval = 4096;
    int samplesSinceSnap = 0;
};
} // namespace korv
