#pragma once

#include "modules/VectorMaths.h"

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
// The filters compute exactly what juce::dsp::LinkwitzRileyFilter computes; the module runs
// them, with the shapers' envelope followers, in one kernel (vectormaths::splitAndFollow).
class BandSplitter
{
public:
    // The oversampled rate the filters run at; clears their state.
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // The coefficients from the crossovers at the start of every block: filter 0 at the low
    // crossover, filters 1 and 2 at the high one.
    void updateFilters() noexcept;

    // Zeroes tiny filter states (|s| <= 1e-8), as JUCE's block processing does after each
    // block; here once every snapInterval samples, counted across blocks, so block sizes
    // change nothing and flush-to-zero never freezes a state near 1e-35.
    void snapToZero() noexcept;

    int numBands = 3;
    std::array<float, 2> crossovers { 40.0f, 20000.0f }; // Hz, low then high
    vectormaths::CrossoverState filter0; // low crossover, both outputs
    vectormaths::CrossoverState filter1; // high crossover, both outputs
    vectormaths::CrossoverState filter2; // high crossover, all-pass

    // Tiny filter states are zeroed once every this many samples.
    static constexpr int snapInterval = 4096;
    int samplesSinceSnap = 0;

    double sampleRate = 44100.0;
};

// JUCE's zeroing of a tiny state: anything within 1e-8 of zero, NaN included, becomes 0.
inline void snapTinyToZero (float& x) noexcept
{
    if (! (x < -1.0e-8f || x > 1.0e-8f))
        x = 0.0f;
}
} // namespace korv
