/*
 * Runs the middle band's parallel saturation: ramped drive, output and mix gains plus a per-block
 * compensation factor shape each sample, through a vector kernel when no ramp moves and a
 * per-sample loop otherwise.
 */
#include "modules/ParallelSaturator.h"

#include "modules/VectorMaths.h"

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
    // 10^0.15 is about 1.413, the +3 dB drive.
    driveRamp.setTarget (std::pow (10.0f, 0.15f));
    // 0 + 15 × 0.14888504 is about 2.23 dB, which compensationFactor turns into q of about 0.773
    // at scale 1.
    compensationLevel = curveMinLevel + (curveMaxLevel - curveMinLevel) * compensationPosition;
    outputRamp.setTarget (1.0f);
    mixRamp.setTarget (0.14f);
}

float ParallelSaturator::compensationFactor() const noexcept
{
    return decibelsToGain (-compensationLevel * compensationScale);
}

void ParallelSaturator::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    // The same for every sample of the block.
    const float q = compensationFactor();

    float d = 0.0f, o = 0.0f, m = 0.0f;
    // The isRamping checks come first, so the steady-value calls, which may advance the ramps, are
    // made only when all three hold still.
    if (! driveRamp.isRamping() && ! outputRamp.isRamping() && ! mixRamp.isRamping()
        && driveRamp.takeSteadyValue (numSamples, d) && outputRamp.takeSteadyValue (numSamples, o)
        && mixRamp.takeSteadyValue (numSamples, m))
    {
        const auto& maths = vectormaths::kernels();
        for (int ch = 0; ch < numChannels; ++ch)
            maths.saturate (work.getWritePointer (ch), numSamples, d, q * o, m);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        d = driveRamp.next();
        o = outputRamp.next();
        m = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch) + i;
            const float v = d * *x;
            // Odd curve: v = 1 gives 0.632, v = -1 gives -0.632, and large |v| approaches ±1.
            const float y = v > 0.0f ? 1.0f - std::exp (-v) : std::exp (v) - 1.0f;
            *x = *x * (1.0f - m) + ((y * (q * o)) * m);
        }
    }
}
} // namespace korv
