#pragma once

#include "core/GainFader.h"

namespace korv
{
// Adds a little saturated signal beside the clean middle band: the band is driven +3 dB into
// sign(v) * (1 - e^-|v|), lowered by a compensation level and mixed in at 14 %.
class ParallelSaturator
{
public:
    static constexpr float curveMinLevel = 0.0f;  // dB, level range of curve 0
    static constexpr float curveMaxLevel = 15.0f; // dB
    static constexpr float compensationPosition = 0.14888504f;

    // Ramps to the never-targeted state at the given rate, curve 0, compensation scale 1.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Sets the fixed drive, output and mix targets and the compensation level (every block).
    void updateSettings() noexcept;

    // q = 10^(-L * scale / 20), 0 at or below -100 dB: the same for a whole block.
    float compensationFactor() const noexcept;

    // Saturates the first numSamples of the first numChannels channels of work in place.
    void process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    int curve = 0;
    GainFader driveRamp;
    GainFader outputRamp;
    GainFader mixRamp;
    float compensationLevel = 0.0f; // dB
    float compensationScale = 1.0f;
};
} // namespace korv
