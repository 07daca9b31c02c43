#pragma once

#include "core/GainFader.h"
#include "modules/VectorMaths.h"

namespace korv
{
// Quadratic soft knee from -6 dB (threshold t) to full scale, reached with zero slope at 2 - t;
// odd, so negative samples mirror positive ones.
class SoftClipper
{
public:
    // Recomputes the coefficients and puts the mix ramp at 1.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void computeCoefficients() noexcept;
    void updateSettings() noexcept;

    // The coefficients as the clip kernels take them.
    vectormaths::ClipShape shape() const noexcept;

    void process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    float positiveThreshold = 0.0f;
    float positiveCeiling = 1.0f;
    float positiveKneeEnd = 0.0f;
    float positiveCurvature = 0.0f;
    float negativeThreshold = 0.0f;
    float negativeCeiling = -1.0f;
    float negativeKneeEnd = 0.0f;
    float negativeCurvature = 0.0f;
    GainFader mixRamp;
};
} // namespace korv
