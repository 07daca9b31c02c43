#include "core/GainFader.h"

#include <cmath>

namespace korv
{
void GainFader::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void GainFader::reset() noexcept
{
    initialised = false;
    steps = 0;
    current = 0.0f;
    step = 0.0f;
    target = 0.0f;
}

void GainFader::setTarget (float gain) noexcept
{
    if (! initialised)
    {
        current = target = gain;
        initialised = true;
        ramping = true;
        steps = 0;
        return;
    }

    // NaN on either side counts as a change.
    if (! (gain == target))
    {
        steps = (int) ((double) rampSeconds * sampleRate);
        step = (gain - current) / (float) steps;
        target = gain;
    }
}

void GainFader::render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept
{
    const int numChannels = buffer.getNumChannels();

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.getWritePointer (ch); // marks the buffer as not clear

    const int n = info.numSamples;
    int i = 0;

    // Ramp part, sample by sample; the rest at the constant target.
    for (; i < n && steps != 0; ++i)
    {
        const float g = next();

        for (int ch = 0; ch < numChannels; ++ch)
            buffer.getWritePointer (ch)[i] *= g;
    }

    float g;
    if (takeSteadyValue (n - i, g))
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch) + i, g, n - i);
    }
}
} // namespace korv
