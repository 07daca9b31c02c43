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

void BandSplitter::split (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& low,
                          juce::AudioBuffer<float>& middle, juce::AudioBuffer<float>& high,
                          int numChannels, int numSamples) noexcept
{
    filter0.setCutoffFrequency (crossovers[0]);
    filter1.setCutoffFrequency (crossovers[1]);
    filter2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    filter2.setCutoffFrequency (crossovers[1]);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float low0 = 0.0f, high0 = 0.0f;
            filter0.processSample (ch, input.getSample (ch, i), low0, high0);
            low.setSample (ch, i, filter2.processSample (ch, low0));

            float middleOut = 0.0f, highOut = 0.0f;
            filter1.processSample (ch, high0, middleOut, highOut);
            middle.setSample (ch, i, middleOut);
            high.setSample (ch, i, highOut);
        }

        // Sample-by-sample use skips the zeroing of tiny states that JUCE's block processing
        // does; without it, flush-to-zero can freeze a state near 1e-35 and silence never
        // comes out silent. Counted in samples, not blocks, so block sizes change nothing.
        if (++samplesSinceSnap >= snapInterval)
        {
            samplesSinceSnap = 0;
            for (auto* filter : { &filter0, &filter1, &filter2 })
                filter->snapToZero();
        }
    }
}
} // namespace korv
