#pragma once

#include "core/GainFader.h"

#include <juce_dsp/juce_dsp.h>

namespace korv
{
// Gain stage on the onsets of the middle band: the fast envelope (2 ms attack) running ahead of
// the slow one sets a gain in dB of amount times their level ratio, the ratio limited to
// 10 * |amount|. The detectors listen to the work buffer itself, before it is changed.
class AttackShaper
{
public:
    static constexpr float fastAttackMs = 2.0f;

    // Sizes the detector buffers to (channels, maximum block) and clears the envelopes.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Clears the envelopes and puts the mix ramp back to its never-targeted state.
    void reset();

    // Shapes the first numSamples of the first numChannels channels of work in place.
    void process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    float detectorTime = 80.0f; // ms
    float amount = 0.0f;
    juce::AudioBuffer<float> detectorBuffer1;
    juce::AudioBuffer<float> detectorBuffer2;
    juce::dsp::BallisticsFilter<float> fastFollower;
    juce::dsp::BallisticsFilter<float> slowFollower;
    GainFader mixRamp;
};

// Gain stage on the decays of the middle band: the fast envelope (750 ms release) falling below
// the slow one (1000 ms release) sets the gain. The detectors listen to a separate, unprocessed
// copy of the band so they never see the attack shaper's gain.
class SustainShaper
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    // Shapes work in place; the envelopes come from detectorInput (same channels and length).
    void process (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                  int numChannels, int numSamples) noexcept;

    float attackTime = 2.0f;    // ms
    float releaseTime = 1000.0f; // ms
    float fastReleaseRatio = 0.75f;
    float amount = 0.0f;
    juce::AudioBuffer<float> detectorBuffer1;
    juce::AudioBuffer<float> detectorBuffer2;
    juce::dsp::BallisticsFilter<float> fastFollower;
    juce::dsp::BallisticsFilter<float> slowFollower;
    GainFader mixRamp;
};
} // namespace korv
