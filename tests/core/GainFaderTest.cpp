/*
 * Checks korv::GainFader by reading its public fields (current, target, step, steps, ramping)
 * directly. The tests cover ramp length per sample rate, the immediate first target, linear ramps,
 * retargeting mid-ramp, zero-sample and channel-less blocks, reset, and NaN targets. Buffers are
 * filled with ones, so every rendered sample equals the gain applied to it.
 */
#include "core/GainFader.h"

#include <gtest/gtest.h>

namespace
{
// Every sample is 1, so the value read back after rendering is the gain itself.
juce::AudioBuffer<float> ones (int channels, int samples)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), 1.0f, samples);
    return b;
}

// Steps the fader one sample at a time through the rest of its ramp and returns how many samples
// that took; it relies on steps counting down to zero.
int rampLength (korv::GainFader& fader)
{
    // Samples that carry a ramp value; the sample after them is exactly the target.
    int n = 0;
    while (fader.steps != 0)
    {
        fader.next();
        ++n;
    }
    EXPECT_EQ (fader.next(), fader.target);
    return n;
}
} // namespace

TEST (GainFader, RampLengthFollowsSingleFloatRampSeconds)
{
    struct Case { double rate; int steps; };
    // The expected counts double from 44100 to 88200 (661 to 1322), and come to one more than
    // double from 48000 to 96000 (719 to 1439).
    for (auto c : { Case { 44100.0, 661 }, Case { 48000.0, 719 }, Case { 88200.0, 1322 }, Case { 96000.0, 1439 } })
    {
        korv::GainFader f;
        f.prepare (c.rate);
        // The first target after prepare is taken at once, so a second target is needed to start a
        // ramp from 0 to 1.
        f.setTarget (0.0f);
        f.setTarget (1.0f);
        EXPECT_EQ (f.steps, c.steps) << c.rate;
        EXPECT_EQ (rampLength (f), c.steps) << c.rate;
    }
}

TEST (GainFader, FirstTargetIsTakenAtOnceAndLaterOnesRampLinearly)
{
    korv::GainFader f;
    f.prepare (44100.0);
    korv::RenderInfo info;
    info.numSamples = 1000;

    auto b = ones (2, 1000);
    f.setTarget (0.5f);
    f.render (b, info);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (b.getSample (1, i), 0.5f);

    b = ones (2, 1000);
    f.setTarget (1.0f);
    f.render (b, info);
    // Linear from 0.5 towards 1 over 661 samples, then exactly the target.
    EXPECT_NEAR (b.getSample (0, 0), 0.5f + 0.5f / 661.0f, 1e-6);
    // Sample 0 is already one step in, so sample i holds 0.5 + 0.5 * (i + 1) / 661; for i = 330
    // that is 331 steps.
    EXPECT_NEAR (b.getSample (0, 330), 0.5f + 0.5f * 331.0f / 661.0f, 1e-5);
    for (int i = 1; i < 661; ++i)
        ASSERT_GT (b.getSample (0, i), b.getSample (0, i - 1));
    for (int i = 661; i < 1000; ++i)
        ASSERT_EQ (b.getSample (0, i), 1.0f);
    // Reaching the target clears ramping.
    EXPECT_FALSE (f.ramping);
}

TEST (GainFader, RetargetMidRampStartsFullRampFromReachedGain)
{
    korv::GainFader f;
    f.prepare (48000.0);
    f.setTarget (0.0f);
    f.setTarget (1.0f);
    for (int i = 0; i < 100; ++i)
        f.next();
    const float reached = f.current;
    // A new target mid-ramp restarts the full 719 steps from the gain reached so far, so step is
    // (0.25 - reached) / 719 and not measured from the old start.
    f.setTarget (0.25f);
    EXPECT_EQ (f.steps, 719);
    EXPECT_FLOAT_EQ (f.step, (0.25f - reached) / 719.0f);

    // The same target again changes nothing; the ramp goes on.
    f.next();
    const int stepsLeft = f.steps;
    f.setTarget (0.25f);
    EXPECT_EQ (f.steps, stepsLeft);
}

TEST (GainFader, ZeroSampleBlockLeavesFaderWhereItWas)
{
    korv::GainFader f;
    f.prepare (44100.0);
    f.setTarget (1.0f);
    f.setTarget (0.0f);
    korv::RenderInfo info;
    info.numSamples = 0;
    auto b = ones (1, 4);
    f.render (b, info);
    // Rendering zero samples leaves the 661 pending steps, the current gain of 1 and the buffer
    // all as they were.
    EXPECT_EQ (f.steps, 661);
    EXPECT_EQ (f.current, 1.0f);
    EXPECT_EQ (b.getSample (0, 0), 1.0f);
}

TEST (GainFader, ResetMakesNextTargetImmediateAndChannelLessBufferStillAdvances)
{
    korv::GainFader f;
    f.prepare (44100.0);
    f.setTarget (1.0f);
    f.setTarget (0.0f);
    f.reset();
    // After reset, the next target is immediate again, just like the very first one.
    f.setTarget (0.3f);
    EXPECT_EQ (f.current, 0.3f);
    EXPECT_EQ (f.steps, 0);

    f.setTarget (0.6f);
    juce::AudioBuffer<float> none;
    korv::RenderInfo info;
    info.numSamples = 10;
    f.render (none, info);
    // A buffer with no channels still advances the ramp by numSamples: 661 - 10 = 651.
    EXPECT_EQ (f.steps, 651);
}

TEST (GainFader, NanTargetCountsAsChange)
{
    korv::GainFader f;
    f.setTarget (1.0f);
    // NaN never compares equal, not even to itself, so it cannot match the old target and starts a
    // ramp, here without prepare having been called.
    f.setTarget (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isnan (f.target));
    EXPECT_GT (f.steps, 0);
}
