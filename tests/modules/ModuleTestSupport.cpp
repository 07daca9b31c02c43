/*
 * Support code for module tests: a fixture that binds the module's parameter slots to atomics
 * owned by the test, block-by-block rendering through that fixture, a deterministic tone and noise
 * signal, and comparisons of buffers by largest difference, by exact bits and by crest factor. A
 * fixture is constructed, then prepared, then used to render.
 */
#include "ModuleTestSupport.h"

#include <cmath>

namespace dravik::test
{
// Raw values, not normalised, in parameter-list order; the low and high frequencies are given in
// Hz.
std::array<float, korv::numDravikParameters> defaultParameterValues()
{
    // Rozaz, stereo link, soft clip, solo, stereo mode, mode, attack, low, high, smoother, mix.
    return { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 40.0f, 20000.0f, 0.2f, 1.0f };
}

ModuleFixture::ModuleFixture()
{
    const auto defaults = defaultParameterValues();
    // The module keeps the addresses of these atomics, so they must live as long as the module
    // does; both are members of the same fixture, and std::atomic makes the fixture impossible to
    // copy.
    for (size_t i = 0; i < values.size(); ++i)
    {
        values[i] = defaults[i];
        module.getModuleInfo().parameterValues.push_back (&values[i]);
    }
    info.allocateScratch();
}

void ModuleFixture::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    korv::RenderSpec spec { sampleRate, numChannels, maximumBlockSize };
    module.prepare (spec);
}

juce::AudioBuffer<float> ModuleFixture::process (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes)
{
    const int channels = input.getNumChannels();
    const int total = input.getNumSamples();
    juce::AudioBuffer<float> output (channels, total);

    // Starting at 1 means the work buffer always has at least one sample.
    int largest = 1;
    for (int size : blockSizes)
        largest = std::max (largest, size);
    juce::AudioBuffer<float> block (channels, largest);

    size_t which = 0;
    for (int start = 0; start < total;)
    {
        // Block sizes repeat cyclically, and the last block is cut to what remains; for example,
        // 1000 samples in blocks of {512} gives 512 and then 488.
        const int n = std::min (blockSizes[which++ % blockSizes.size()], total - start);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);

        info.numSamples = n;
        // The work buffer keeps the largest block's length, so info.numSamples carries the real
        // length of this block.
        module.render (block, info);

        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
        start += n;
    }
    return output;
}

juce::AudioBuffer<float> makeTestSignal (double sampleRate, int numSamples, float level, int seed)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    juce::Random random (seed);
    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = i / sampleRate;
            const double tones = std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * t)
                                 + 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * (997.0 + 100.0 * ch) * t)
                                 + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 15000.0 * t);
            // Bursts every 100 ms so the shapers have onsets and decays to work on.
            const double burst = std::exp (-std::fmod (t, 0.1) / 0.01);
            // nextFloat lies in [0, 1), so noise lies in [-1, 1).
            const double noise = random.nextFloat() * 2.0 - 1.0;
            // The tones sum to at most 2 and burst times noise stays below 1 in magnitude, so a
            // sample stays below 1.4 times level in magnitude.
            buffer.setSample (ch, i, (float) (level * (0.4 * tones + 0.6 * burst * noise)));
        }
    }
    return buffer;
}

// b must have at least as many channels and samples as a.
float maxAbsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Shapes are compared first, so memcmp never reads past either buffer.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // memcmp compares bits, so -0.0 and 0.0 count as different.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

double crestFactor (const juce::AudioBuffer<float>& buffer, int startSample)
{
    double peak = 0.0, sumSquares = 0.0;
    long count = 0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int i = startSample; i < buffer.getNumSamples(); ++i)
        {
            const double v = buffer.getSample (ch, i);
            peak = std::max (peak, std::abs (v));
            sumSquares += v * v;
            ++count;
        }
    }
    // All-silent input, or a startSample at or past the end, gives 0 / 0 here.
    return peak / std::sqrt (sumSquares / (double) count);
}
} // namespace dravik::test
