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
    const float t = std::pow (10.0f, -0.3f);

    positiveThreshold = t;
    positiveCeiling = 1.0f;
    // The knee end needs the curvature, so that comes first.
    positiveCurvature = 0.25f / (1.0f - t);
    positiveKneeEnd = (t * (2.0f * positiveCurvature) + 1.0f) / (2.0f * positiveCurvature);

    negativeThreshold = -t;
    negativeCeiling = -1.0f;
    negativeCurvature = 0.25f / (-1.0f + t);
    negativeKneeEnd = (1.0f - t * (2.0f * negativeCurvature)) / (2.0f * negativeCurvature);
}

void SoftClipper::updateSettings() noexcept
{
    mixRamp.setTarget (1.0f);
}

void SoftClipper::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float s = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* sample = work.getWritePointer (ch) + i;
            const float x = *sample;
            float y = x;

            if (x > positiveThreshold)
            {
                const float over = x - positiveThreshold;
                y = x > positiveKneeEnd ? positiveCeiling : x - positiveCurvature * (over * over);
            }

            if (y < negativeThreshold)
            {
                const float under = y - negativeThreshold;
                y = y < negativeKneeEnd ? negativeCeiling : y - negativeCurvature * (under * under);
            }

            *sample = (float) ((double) (y * s) + (double) x * (1.0 - (double) s));
        }
    }
}
} // namespace korv
