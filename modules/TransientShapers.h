#pragma once

#include "core/GainFader.h"
#include "modules/BandSplitter.h"
#include "modules/VectorMaths.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace korv
{
// A peak envelope follower for up to two channels, computing exactly what
// juce::dsp::BallisticsFilter<float> computes in peak mode: attack while the input's magnitude is
// above the envelope, release otherwise, coefficients e^(-2 pi 1000 / (fs t)) (0 below 0.001 ms).
class PeakFollower
{
public:
    // The rate the follower runs at; recomputes the coefficients and clears the envelopes.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void setAttackTime (float milliseconds) noexcept;
    void setReleaseTime (float milliseconds) noexcept;

    float processSample (int channel, float x) noexcept
    {
        const float magnitude = std::abs (x);
        float& y = state.envelope[channel];
        const float coefficient = magnitude > y ? state.attack : state.release;
        y = magnitude + coefficient * (y - magnitude);
        return y;
    }

    // Zeroes tiny envelopes (|y| <= 1e-8), as JUCE's follower does.
    void snapToZero() noexcept;

    vectormaths::FollowerState state;

private:
    float coefficientFor (float milliseconds) const noexcept;

    double expFactor = -0.142;
    float attackTime = 1.0f, releaseTime = 100.0f; // ms
};

// What both shapers share: a fast and a slow peak envelope of a detector signal, and the gain
// law that turns their level ratio, in dB times a signed amount, into a gain on the band.
class EnvelopeShaper
{
public:
    static constexpr int maxChannels = 2;
    // Tiny envelopes are zeroed on the band splitter's schedule, counted across blocks, so the
    // output is the same whatever the block sizes.
    static constexpr int snapInterval = BandSplitter::snapInterval;

    // Sizes the detector buffers to (channels, maximum block) and clears the envelopes.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Clears the envelopes and puts the mix ramp back to its never-targeted state.
    void reset();

    // For a caller that runs the detectors itself: detect for each sample of each channel (after
    // beginDetection at the start of the block, once the follower times are set), or the
    // split-and-follow kernel writing the detector buffers; snapToZero after every snapInterval
    // samples, then applyGain over the block.
    void beginDetection() noexcept;

    void detect (int channel, int i, float x) noexcept
    {
        fastEnvelope[(size_t) channel][i] = fastFollower.processSample (channel, x);
        slowEnvelope[(size_t) channel][i] = slowFollower.processSample (channel, x);
    }

    void snapToZero() noexcept;

    // Gain on the first numSamples of the first numChannels channels of work, from the
    // envelopes detected for the same samples.
    void applyGain (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    float amount = 0.0f;
    juce::AudioBuffer<float> detectorBuffer1; // fast envelope
    juce::AudioBuffer<float> detectorBuffer2; // slow envelope
    PeakFollower fastFollower;
    PeakFollower slowFollower;
    GainFader mixRamp;
    int samplesSinceSnap = 0;

protected:
    explicit EnvelopeShaper (bool fastOverSlowToUse) : fastOverSlow (fastOverSlowToUse) {}

    // Detection over the block with the shaper's own zeroing schedule, then the gain.
    void detectAndApply (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                         int numChannels, int numSamples) noexcept;

private:
    bool fastOverSlow;
    std::array<float*, maxChannels> fastEnvelope {};
    std::array<float*, maxChannels> slowEnvelope {};
};

// Gain stage on the onsets of the middle band: the fast envelope (2 ms attack) running ahead of
// the slow one sets a gain in dB of amount times their level ratio, the ratio limited to
// 10 * |amount|. The module detects inside its band-split loop (beginDetection, detect) on the
// middle band as it leaves the splitter, then applies both shapers' gains with applyShaperGains.
class AttackShaper : public EnvelopeShaper
{
public:
    static constexpr float fastAttackMs = 2.0f;

    AttackShaper() : EnvelopeShaper (true) {}

    // Follower times from the fields below (start of every block).
    void setFollowerTimes() noexcept;

    // Detection and gain over a block on its own, the detectors listening to work before it
    // changes: the stage alone, as the tests drive it; the module does not call it.
    void process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    float detectorTime = 80.0f; // ms
};

// Gain stage on the decays of the middle band: the fast envelope (750 ms release) falling below
// the slow one (1000 ms release) sets the gain. Its detectors never see the attack shaper's
// gain: in the module they read the middle band as it leaves the splitter, in the same loop as
// the attack detectors.
class SustainShaper : public EnvelopeShaper
{
public:
    SustainShaper() : EnvelopeShaper (false) {}

    void setFollowerTimes() noexcept;

    // The stage alone, as the tests drive it (the module does not call it): shapes work in
    // place, the envelopes coming from detectorInput (same channels and length).
    void process (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                  int numChannels, int numSamples) noexcept;

    float attackTime = 2.0f;    // ms
    float releaseTime = 1000.0f; // ms
    float fastReleaseRatio = 0.75f;
};

// The attack shaper's gain and then the sustain shaper's on work, from envelopes both have
// detected for the block; in one pass when both mix ramps stand at 1 and the amounts agree.
void applyShaperGains (AttackShaper& attack, SustainShaper& sustain, juce::AudioBuffer<float>& work,
                       int numChannels, int numSamples) noexcept;
} // namespace korv
