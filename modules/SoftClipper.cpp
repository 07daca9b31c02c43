/*
 * Soft-clips the summed bands: computeCoefficients fixes a -6 dB knee for both polarities, and
 * process maps each sample through vectormaths::clip, blending with the dry sample unless the mix
 * ramp holds steady at 1.
 */
#include "modules/SoftClipper.h"


#include <cmath>

namespace korv
{
void SoftClipper::prepare (double sampleRate) noexcept
{
    mixRamp.prepare (sampleRate);
    computeCoefficients();
    mixRamp.setTarget (1.0f);
}

void SoftClipper::reset() noexcept
{
    mixRamp.reset();
    computeCoefficients();
    mixRamp.setTarget (1.0f);
}

void SoftClipper::computeCoefficients() noexcept
{
    // t = 10^-0.3, about 0.501, the -6 dB threshold.
    const float t = std::pow (10.0f, -0.3f);

    positiveThreshold = t;
    positiveCeiling = 1.0f;
    // The knee end needs the curvature, so that comes first.
    positiveCurvature = 0.25f / (1.0f - t);
    // Knee end = t + 1 / (2c) = t + 2 (1 - t) = 2 - t, about 1.499, with c about 0.501.
    positiveKneeEnd = (t * (2.0f * positiveCurvature) + 1.0f) / (2.0f * positiveCurvature);

    negativeThreshold = -t;
    negativeCeiling = -1.0f;
    negativeCurvature = 0.25f / (-1.0f + t);
    // Mirror of the positive side: curvature about -0.501 and knee end about -1.499, that is -(2 -
    // t).
    negativeKneeEnd = (1.0f - t * (2.0f * negativeCurvature)) / (2.0f * negativeCurvature);
}

void SoftClipper::updateSettings() noexcept
{
    mixRamp.setTarget (1.0f);
}

vectormaths::ClipShape SoftClipper::shape() const noexcept
{
    return { positiveThreshold, positiveCeiling, positiveKneeEnd, positiveCurvature,
             negativeThreshold, negativeCeiling, negativeKneeEnd, negativeCurvature };
}

void SoftClipper::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    const auto curve = shape();

    // With the mix at 1, y * 1 + x * (1 - 1) in double precision gives back y.
    float s = 0.0f;
    if (mixRamp.takeSteadyValue (numSamples, s) && s == 1.0f)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                x[i] = vectormaths::clip (x[i], curve);
        }
        return;
    }

    // When the ramp holds at a value other than 1, s already has it from takeSteadyValue and stays
    // fixed for the block.
    const bool steady = ! mixRamp.isRamping();

    for (int i = 0; i < numSamples; ++i)
    {
        if (! steady)
            s = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* sample = work.getWritePointer (ch) + i;
            const float x = *sample;
            const float y = vectormaths::clip (x, curve);
            *sample = (float) ((double) (y * s) + (double) x * (1.0 - (double) s));
        }
    }
}
} // namespace korv
