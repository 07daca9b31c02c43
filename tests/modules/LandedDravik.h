/*
 * Declares a sample-by-sample reference of the module's fast path, built from JUCE's
 * Linkwitz-Riley and ballistics filters and a ChannelwiseOversampler, so a test can compare the
 * module against it bit for bit. LandedModule owns the oversampler, a BandSplitter, an
 * AttackShaper and a SustainShaper, a saturator, a clipper and three band faders, and takes Rozaz
 * as an argument to render instead of reading a parameter. prepare must run before render, and
 * reset clears state between runs. The two shapers share EnvelopeShaper and differ only in the
 * flag each passes to its protected constructor.
 */
#pragma once

// The module's fast path as it was before the oversampler, the band split and the envelope
// followers were rewritten: JUCE's 4x oversampler, JUCE's Linkwitz-Riley filters and JUCE's
// ballistics filters, called sample by sample. The rewritten module must give the same bits.

#include "ChannelwiseOversampler.h"
#include "core/CoreRecords.h"
#include "core/GainFader.h"
#include "modules/ParallelSaturator.h"
#include "modules/SoftClipper.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace dravik::test::landed
{
class BandSplitter
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void updateFilters() noexcept;

    // filter0 splits x into low0 and high0; low is low0 through filter2's single-output call, and
    // middle and high come from filter1 splitting high0. Each call advances that filter's state
    // for this channel by one sample, so every filter must see every sample exactly once and in
    // order.
    void splitSample (int channel, float x, float& low, float& middle, float& high) noexcept
    {
        float low0 = 0.0f, high0 = 0.0f;
        filter0.processSample (channel, x, low0, high0);
        low = filter2.processSample (channel, low0);
        filter1.processSample (channel, high0, middle, high);
    }

    void snapToZero() noexcept;

    // These defaults equal the raw low and high frequency defaults in defaultParameterValues, 40
    // Hz and 20000 Hz.
    std::array<float, 2> crossovers { 40.0f, 20000.0f };
    juce::dsp::LinkwitzRileyFilter<float> filter0, filter1, filter2;
    static constexpr int snapInterval = 4096;
    int samplesSinceSnap = 0;
};

class EnvelopeShaper
{
public:
    static constexpr int maxChannels = 2;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void beginDetection() noexcept;

    // Writes both follower outputs at index i of this channel's envelope arrays. The pointers
    // start null, so they must be set to buffers of at least i + 1 floats before this runs, and
    // channel must be below maxChannels because std::array indexing is unchecked.
    void detect (int channel, int i, float x) noexcept
    {
        fastEnvelope[(size_t) channel][i] = fastFollower.processSample (channel, x);
        slowEnvelope[(size_t) channel][i] = slowFollower.processSample (channel, x);
    }

    void snapToZero() noexcept;
    void applyGain (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept;

    float amount = 0.0f;
    juce::AudioBuffer<float> detectorBuffer1, detectorBuffer2;
    juce::dsp::BallisticsFilter<float> fastFollower, slowFollower;
    korv::GainFader mixRamp;

protected:
    // Protected, so a shaper exists only as an AttackShaper, which passes true, or a
    // SustainShaper, which passes false.
    explicit EnvelopeShaper (bool fastOverSlowToUse) : fastOverSlow (fastOverSlowToUse) {}

private:
    bool fastOverSlow;
    // One envelope pointer per channel, zero-initialised; detect writes through these.
    std::array<float*, maxChannels> fastEnvelope {};
    std::array<float*, maxChannels> slowEnvelope {};
};

class AttackShaper : public EnvelopeShaper
{
public:
    AttackShaper() : EnvelopeShaper (true) {}
    void setFollowerTimes() noexcept;
    float detectorTime = 80.0f;
};

class SustainShaper : public EnvelopeShaper
{
public:
    SustainShaper() : EnvelopeShaper (false) {}
    void setFollowerTimes() noexcept;
    float attackTime = 2.0f, releaseTime = 1000.0f, fastReleaseRatio = 0.75f;
};

// The landed module, driven directly: Rozaz is passed to render.
class LandedModule
{
public:
    // A quarter of a scratch buffer, so that one block at four times the rate fits in one scratch
    // buffer; the equivalence test feeds blocks longer than the prepared size, which renderPart
    // takes in parts.
    static constexpr int maxSamplesPerBlock = korv::RenderInfo::scratchSamplesPerBuffer / 4;
    static constexpr int maxChannels = 2;

    void prepare (korv::RenderSpec& spec);
    void reset();
    void render (juce::AudioBuffer<float>& buffer, korv::RenderInfo& info, float rozaz);

    // The oversampler's latency at the base rate; the oversampler tests expect 61 samples.
    int latency() const { return (int) oversampler.getLatencyInSamples(); }

private:
    void updateControls (float rozaz) noexcept;
    void renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, int numChannels,
                     korv::RenderInfo& info) noexcept;
    // The channel count is a template argument, so each supported count gets its own loop.
    template <int numChannels>
    void splitAndDetect (const juce::dsp::AudioBlock<float>& input, korv::RenderInfo& info, int numSamples) noexcept;
    void sumBandsAndClip (juce::dsp::AudioBlock<float>& out, const juce::AudioBuffer<float>& low,
                          const juce::AudioBuffer<float>& middle, const juce::AudioBuffer<float>& high,
                          int numChannels, int numSamples) noexcept;

    int oversamplingFactor = 4;
    ChannelwiseOversampler oversampler;
    juce::AudioBuffer<float> rampValues;
    BandSplitter bandSplitter;
    AttackShaper attackShaper;
    SustainShaper sustainShaper;
    korv::ParallelSaturator saturator;
    korv::SoftClipper clipper;
    int bandCount = 3;
    // One fader per band, matching bandCount.
    std::array<korv::GainFader, 3> bandRamps;
    int preparedBlockSize = 0;
    int preparedChannels = 0;
};

// Applies both shapers' gains as the landed module did.
void applyShaperGains (AttackShaper& attack, SustainShaper& sustain, juce::AudioBuffer<float>& work,
                       int numChannels, int numSamples) noexcept;
} // namespace dravik::test::landed
