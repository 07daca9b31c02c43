#include "modules/ParallelSaturator.h"

#include <cmath>

namespace korv
{
void ParallelSaturator::prepare (double sampleRate) noexcept
{
    for (auto* ramp : { &driveRamp, &outputRamp, &mixRamp })
        ramp->prepare (sampleRate);

    curve = 0;
    compensationScale = 1.0f;
}

void ParallelSaturator::reset() noexcept
{
    for (auto* ramp : { &driveRamp, &outputRamp, &mixRamp })
        ramp->reset();

    curve = 0;
    compensationScale = 1.0f;
}

void ParallelSaturator::updateSettings() noexcept
{
    driveRamp.setTarget (std::pow (10.0f, 0.15f));
    compensationLevel = curveMinLevel + (curveMaxLevel - curveMinLevel) * compensationPosition;
    outputRamp.setTarget (1.0f);
    mixRamp.setTarget (0.14f);
}

void ParallelSaturator::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float d = driveRamp.next();
        const float o = outputRamp.next();
        const float m = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch) + i;
            const float v = d * *x;
            const float y = v > 0.0f ? 1.0f - std::exp (-v) : std::exp (v) - 1.0f;
            const float level = -compensationLevel * compensationScale;
            const float q = level > -100.0f ? std::pow (10.0f, level / 20.0f) : 0.0f;
            *x = *x * (1.0f - m) + ((y * (q * o)) * m);
        }
    }
}
} // namespace korv
