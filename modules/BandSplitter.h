#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace korv
{
// A crossover at or above the Nyquist frequency of the rate the filters run at would make them
// unstable (NaN out); it is placed just below it instead. Frequencies below it pass unchanged.
inline float crossoverBelowNyquist (float frequency, double sampleRate) noexcept
{
    return double (frequency) < 0.5 * sampleRate ? frequency : float (0.45 * sampleRate);
}

// Three-band Linkwitz-Riley split whose bands sum back to an all-pass version of the input.
// The low band goes through an all-pass at the high crossover so it keeps phase with the others.
class BandSplitter
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // The module runs the sample loop itself (with the envelope followers in it): the cutoffs
    // from the crossovers at the start of a block, one sample of one channel, and the zeroing of
    // tiny filter states that is due after every snapInterval samples.
    void updateFilters() noexcept;

    void splitSample (int channel, float x, float& low, float& middle, float& high) noexcept
    {
        float low0 = 0.0f, high0 = 0.0f;
        filter0.processSample (channel, x, low0, high0);
        low = filter2.processSample (channel, low0);
        filter1.processSample (channel, high0, middle, high);
    }

    // Sample-by-sample use skips the zeroing of tiny states that JUCE's block processing does;
    // without it, flush-to-zero can freeze a state near 1e-35 and silence never comes out
    // silent. Counted in samples, not blocks, so block sizes change nothing.
    void snapToZero() noexcept;

    int numBands = 3;
    double sampleRate = 44100.0 * 4; // of the filters, set by prepare
    std::array<float, 2> crossovers { 40.0f, 20000.0f }; // Hz, low then high
    juce::dsp::LinkwitzRileyFilter<float> filter0;
    juce::dsp::LinkwitzRileyFilter<float> filter1;
    juce::dsp::LinkwitzRileyFilter<float> filter2;

    // Tiny filter states are zeroed once every this many samples.
    static constexpr int snapInterval = 4096;
    int samplesSinceSnap = 0;
};
} // namespace korv
