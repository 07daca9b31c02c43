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

void BandSplitter::split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                          juce::AudioBuffer<float>& middle, juce::AudioBuffer<float>& high,
                          int numChannels, int numSamples) noexcept
{
    updateFilters();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float lowOut = 0.0f, middleOut = 0.0f, highOut = 0.0f;
            splitSample (ch, input.getSample (ch, i), lowOut, middleOut, highOut);
            low.setSample (ch, i, lowOut);
            middle.setSample (ch, i, middleOut);
            high.setSample (ch, i, highOut);
        }

        // Sample-by-sample use skips the zeroing of tiny states that JUCE's block processing
        // does; without it, flush-to-zero can freeze a state near 1e-35 and silence never
        // comes out silent. Counted in samples, not blocks, so block sizes change nothing.
        if (++samplesSinceSnap >= snapInterval)
        {
            samplesSinceSnap = 0;
            snapToZero();
        }
    }
}
} // namespace korv
