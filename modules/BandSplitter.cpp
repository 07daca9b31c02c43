#include "modules/BandSplitter.h"

namespace korv
{
void BandSplitter::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->prepare (spec);
    sampleRate = spec.sampleRate;
    samplesSinceSnap = 0;
}

void BandSplitter::reset()
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->reset();
    samplesSinceSnap = 0;
}

void BandSplitter::updateFilters() noexcept
{
    const auto low = crossoverBelowNyquist (crossovers[0], sampleRate);
    const auto high = crossoverBelowNyquist (crossovers[1], sampleRate);
    filter0.setCutoffFrequency (low);
    filter1.setCutoffFrequency (high);
    filter2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    filter2.setCutoffFrequency (high);
}

void BandSplitter::snapToZero() noexcept
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->snapToZero();
}
} // namespace korv
