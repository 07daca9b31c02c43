/*
 * Keeps the three crossover states that the vector kernel runs. prepare stores the rate, clears
 * the state and then computes coefficients. updateFilters turns the crossovers into coefficients,
 * and snapToZero flushes tiny state values in both channels.
 */
#include "modules/BandSplitter.h"

#include <cmath>

namespace korv
{
namespace
{
// juce::dsp::LinkwitzRileyFilter's coefficients, in its precisions.
void setCutoff (vectormaths::CrossoverState& filter, float cutoff, double sampleRate) noexcept
{
    // Prewarped tangent: at 40 Hz and 44100 Hz, tan(pi·40/44100) = tan(0.00285) ≈ 0.00285.
    filter.g = (float) std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    filter.r2 = (float) std::sqrt (2.0);
    // With g ≈ 0.00285, h = 1/(1 + 1.414·0.00285 + g²) ≈ 0.996.
    filter.h = (float) (1.0 / (1.0 + filter.r2 * filter.g + filter.g * filter.g));
}

void clear (vectormaths::CrossoverState& filter) noexcept
{
    // Each state array holds two entries, one per channel.
    for (auto* s : { filter.s1, filter.s2, filter.s3, filter.s4 })
        s[0] = s[1] = 0.0f;
}
} // namespace

void BandSplitter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    reset();
    updateFilters();
}

void BandSplitter::reset()
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        clear (*filter);
    // The counter restarts, so the first snap after a reset comes a full snapInterval later.
    samplesSinceSnap = 0;
}

void BandSplitter::updateFilters() noexcept
{
    // At 32000 Hz a 20000 Hz crossover is at or above Nyquist (16000) and becomes 14400 Hz. At
    // 44100 Hz it stays 20000 Hz.
    const auto low = crossoverBelowNyquist (crossovers[0], sampleRate);
    const auto high = crossoverBelowNyquist (crossovers[1], sampleRate);
    setCutoff (filter0, low, sampleRate);
    setCutoff (filter1, high, sampleRate);
    setCutoff (filter2, high, sampleRate);
}

void BandSplitter::snapToZero() noexcept
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        for (auto* s : { filter->s1, filter->s2, filter->s3, filter->s4 })
            for (int ch = 0; ch < 2; ++ch)
                snapTinyToZero (s[ch]);
}
} // namespace korv
