#include "modules/BandSplitter.h"

namespace korv
{
void BandSplitter::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->prepare (spec);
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
    filter0.setCutoffFrequency (crossovers[0]);
    filter1.setCutoffFrequency (crossovers[1]);
    filter2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    filter2.setCutoffFrequency (crossovers[1]);
}

void BandSplitter::snapToZero() noexcept
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->snapToZero();
}
} // namespace korv
