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

    // The pieces of split for a caller that runs its own sample loop: the cutoffs at the start
    // of a block, one sample of one channel, and the zeroing of tiny filter states that is due
    // after every snapInterval samples.
    void updateFilters() noexcept;

    void splitSample (int channel, float x, float& low, float& middle, float& high) noexcept
    {
        float low0 = 0.0f, high0 = 0.0f;
        filter0.processSample (channel, x, low0, high0);
        low = filter2.processSample (channel, low0);
        filter1.processSample (channel, high0, middle, high);
    }

    void snapToZero() noexcept;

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
