#pragma once

#include "core/CoreRecords.h"

#include <cmath>

namespace korv
{
// Linear gain of a level in dB; at or below -100 dB the gain is 0.
inline float decibelsToGain (float dB) noexcept { return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f; }

// A gain ramped linearly over 15 ms, one step per sample. The first target after construction,
// prepare or reset is taken at once; later targets ramp from wherever the gain has got to.
class GainFader
{
public:
    // Back to the never-targeted state at a new rate (what an owner's prepare does).
    void prepare (double newSampleRate) noexcept;
    // Back to the never-targeted state at the same rate (what an owner's reset does).
    void reset() noexcept;

    void setTarget (float gain) noexcept;

    // Advances one sample and returns the gain for it.
    float next() noexcept
    {
        if (steps != 0)
        {
            --steps;
            current += step;
        }
        else
        {
            ramping = false;
            current = target;
        }

        return current;
    }

    // When no ramp runs, advances past numSamples samples at once and gives their one value:
    // the same state and values as numSamples calls of next(). Returns false, touching nothing,
    // while ramping (or for no samples).
    bool takeSteadyValue (int numSamples, float& value) noexcept
    {
        if (isRamping() || numSamples <= 0)
            return false;

        value = next();
        return true;
    }

    // Multiplies the first numSamples of every channel by the ramped gain.
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) noexcept;

    bool isRamping() const noexcept { return steps != 0; }

    double sampleRate = 44100.0;
    float rampSeconds = 0.015f;
    bool initialised = false;
    bool ramping = false;
    int steps = 0;
    float current = 0.0f;
    float step = 0.0f;
    float target = 0.0f;
};
} // namespace korv
