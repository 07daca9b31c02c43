#pragma once

// A deliberately plain version of the module's arithmetic, one sample and one channel at a time,
// in the precision the processing is defined in. Any faster module must stay within 1e-6 of it.

#include "ChannelwiseOversampler.h"
#include "core/GainFader.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <vector>

namespace dravik::test::reference
{
// Level of an envelope in dB, floored at -100.
float levelDb (float envelope);

// Linear gain of a shaper for one sample; attack compares fast over slow, sustain slow over fast.
float shaperGain (float fastEnvelope, float slowEnvelope, float amount, bool attack);

// x * gain * w + x * (1 - w), the second product and the sum in double precision.
float shaperOutput (float x, float gain, float w);

// Parallel saturation with drive d, output o and mix m, compensation level L dB times scale.
// Defaults: drive 10^0.15 (+3 dB), output 1, mix 0.14, L = 0 + (15 - 0) * 0.14888504.
float saturate (float x, float d = std::pow (10.0f, 0.15f), float o = 1.0f, float m = 0.14f,
                float level = 0.0f + (15.0f - 0.0f) * 0.14888504f, float scale = 1.0f);

// The soft clip with clip mix s.
float softClip (float x, float s = 1.0f);

// The whole chain: 4x oversampling, 3-band split, shapers, saturation, compensated band sum,
// clip and the way back down, one sample at a time. Tiny filter states and envelopes are zeroed
// every 4096 oversampled samples, so the result does not depend on the block sizes.
class ReferenceModule
{
public:
    explicit ReferenceModule (bool withShapers = true) : shapersOn (withShapers) {}

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);
    void reset();
    void render (juce::AudioBuffer<float>& buffer, int numSamples, float rozaz);

    int latency() const { return (int) oversampler.getLatencyInSamples(); }

private:
    bool shapersOn;
    int channels = 2;
    double rate = 176400.0;
    ChannelwiseOversampler oversampler;
    juce::dsp::LinkwitzRileyFilter<float> lowSplit, highSplit, lowAllPass;
    juce::dsp::BallisticsFilter<float> attackFast, attackSlow, sustainFast, sustainSlow;
    korv::GainFader middleLevel;
    bool middleLevelSet = false;
    long splitSamples = 0;
    std::array<std::vector<float>, 2> low, middle, high;
    std::array<std::vector<float>, 2> attackFastEnvelope, attackSlowEnvelope, sustainFastEnvelope, sustainSlowEnvelope;
};
} // namespace dravik::test::reference
