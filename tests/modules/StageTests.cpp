/*
 * Tests the saturator, the soft clipper and the two transient shapers, each on its own at the 4x
 * oversampled rate. The saturator and clipper outputs are checked against worked values from the
 * plain formulas, and bit for bit against the reference functions with their default settings. The
 * shaper tests check behaviour instead: no change at amount zero, a settled gain of amount dB,
 * silence kept silent, the cap on the onset gain, the sustain rise during a decay, and a reset
 * that restores a fresh start. Each test prepares and sets or updates its settings before
 * processing.
 */
#include "ReferenceDravik.h"

#include "modules/ParallelSaturator.h"
#include "modules/SoftClipper.h"
#include "modules/TransientShapers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ref = dravik::test::reference;

namespace
{
// 4 x 44100 Hz, the rate the reference module runs its stages at by default.
constexpr double oversampledRate = 176400.0;

// Copies the samples into a new one-channel buffer that a stage can process in place.
juce::AudioBuffer<float> oneChannel (const std::vector<float>& samples)
{
    juce::AudioBuffer<float> b (1, (int) samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        b.setSample (0, (int) i, samples[i]);
    return b;
}

// 20 log10 of a linear gain; a gain of zero gives minus infinity.
float decibels (float gain) { return 20.0f * std::log10 (gain); }

// Two channels at the oversampled rate, with the block size equal to the test length.
juce::dsp::ProcessSpec shaperSpec (int samples) { return { oversampledRate, (juce::uint32) samples, 2 }; }
} // namespace

TEST (ParallelSaturator, DrivesCompensatesAndMixesLikeThePlainFormula)
{
    korv::ParallelSaturator saturator;
    saturator.prepare (oversampledRate);
    saturator.updateSettings();

    // Both expected values are the reference defaults: 15 * 0.14888504 dB of compensation and a
    // drive of 10^0.15.
    EXPECT_FLOAT_EQ (saturator.compensationLevel, 2.2332757f);
    EXPECT_FLOAT_EQ (saturator.driveRamp.target, 1.4125376f);

    struct Case { float in; float expected; float relativeTolerance; };
    // Worked values: an input of 1 drives to 1 - e^-1.41254 ≈ 0.75647. Times q ≈ 0.77327 and mix
    // 0.14 that gives 0.08190, plus 0.86 gives 0.94190. Small inputs have slope 0.86 + 1.41254 *
    // 0.77327 * 0.14 ≈ 1.01292. An input of zero must give exactly 0, because its tolerance is 0.
    const std::vector<Case> cases {
        { 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.9418954f, 1e-6f },
        { -1.0f, -0.9418954f, 1e-6f },
        { 1e-4f, 1e-4f * 1.01292f, 1e-4f },        // small signals gain about +0.11 dB
        { 100.0f, 86.0f + 0.1082591f, 1e-6f },     // large ones tend to 0.86 x + 0.108
        { -100.0f, -86.0f - 0.1082591f, 1e-6f },
    };

    std::vector<float> in;
    for (auto c : cases)
        in.push_back (c.in);
    auto buffer = oneChannel (in);
    saturator.process (buffer, 1, buffer.getNumSamples());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const float out = buffer.getSample (0, (int) i);
        EXPECT_NEAR (out, cases[i].expected, std::abs (cases[i].expected) * cases[i].relativeTolerance) << "input " << cases[i].in;
        // Beyond the tolerance check, the stage must equal the reference formula bit for bit.
        EXPECT_EQ (out, ref::saturate (cases[i].in)) << "input " << cases[i].in;
    }
}

TEST (ParallelSaturator, RampsTakeTheirFirstTargetsAtOnceAfterReset)
{
    korv::ParallelSaturator saturator;
    saturator.prepare (oversampledRate);
    saturator.updateSettings();
    auto first = oneChannel ({ 1.0f, 1.0f });
    saturator.process (first, 1, 2);

    // reset followed by updateSettings must give the same two samples as the fresh prepare did,
    // and both must already sit at the settled value of about 0.9418954. This shows the drive and
    // mix ramps start at their targets.
    saturator.reset();
    saturator.updateSettings();
    auto again = oneChannel ({ 1.0f, 1.0f });
    saturator.process (again, 1, 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NEAR (first.getSample (0, i), 0.9418954f, 2e-6f);
        EXPECT_EQ (first.getSample (0, i), again.getSample (0, i));
    }
    EXPECT_FALSE (saturator.driveRamp.isRamping());
    EXPECT_FALSE (saturator.mixRamp.isRamping());
}

TEST (SoftClipper, TableAndMirror)
{
    korv::SoftClipper clipper;
    clipper.prepare (oversampledRate);
    clipper.updateSettings();

    // Threshold 10^-0.3, knee ends at plus and minus (2 - t), curvatures of plus and minus 0.25/(1
    // - t): the same constants the reference computes.
    EXPECT_FLOAT_EQ (clipper.positiveThreshold, 0.5011872f);
    EXPECT_FLOAT_EQ (clipper.positiveKneeEnd, 1.4988128f);
    EXPECT_FLOAT_EQ (clipper.negativeKneeEnd, -1.4988128f);
    EXPECT_NEAR (clipper.positiveCurvature, 0.50119f, 1e-5f);
    EXPECT_NEAR (clipper.negativeCurvature, -0.50119f, 1e-5f);

    struct Case { float in; float expected; bool exact; };
    // At or below the threshold the input passes unchanged, and from the knee end on the output is
    // exactly plus or minus 1. In between, the parabola gives for example 0.75 - 0.50119 *
    // 0.24881^2 ≈ 0.71897. Negative inputs mirror positive ones.
    const std::vector<Case> cases {
        { 0.0f, 0.0f, true },
        { 0.3f, 0.3f, true },
        { 0.5011872f, 0.5011872f, true },
        { -0.5011872f, -0.5011872f, true },
        { 0.75f, 0.7189724f, false },
        { 1.0f, 0.8752968f, false },
        { 1.4988128f, 1.0f, true },
        { 1.6f, 1.0f, true },
        { 1000.0f, 1.0f, true },
        { -0.75f, -0.7189724f, false },
        { -1.0f, -0.8752968f, false },
        { -1.4988128f, -1.0f, true },
        { -3.0f, -1.0f, true },
    };

    std::vector<float> in;
    for (auto c : cases)
        in.push_back (c.in);
    auto buffer = oneChannel (in);
    clipper.process (buffer, 1, buffer.getNumSamples());

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const float out = buffer.getSample (0, (int) i);
        // Exact cases use ==, and knee cases allow 1e-6, but every case must still match
        // ref::softClip bit for bit.
        if (cases[i].exact)
            EXPECT_EQ (out, cases[i].expected) << "input " << cases[i].in;
        else
            EXPECT_NEAR (out, cases[i].expected, 1e-6f) << "input " << cases[i].in;
        EXPECT_EQ (out, ref::softClip (cases[i].in)) << "input " << cases[i].in;
    }
}

TEST (SoftClipper, NeverExceedsFullScaleAndNeverFolds)
{
    korv::SoftClipper clipper;
    clipper.prepare (oversampledRate);
    clipper.updateSettings();

    std::vector<float> in;
    // About 8001 points from -4 to 4; the float step accumulates rounding, which these checks
    // tolerate.
    for (float x = -4.0f; x <= 4.0f; x += 0.001f)
        in.push_back (x);
    auto buffer = oneChannel (in);
    clipper.process (buffer, 1, buffer.getNumSamples());

    // previous starts below any possible output so the first comparison passes. ASSERT stops at
    // the first sample that exceeds full scale or drops below the one before it.
    float previous = -2.0f;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const float y = buffer.getSample (0, i);
        ASSERT_LE (std::abs (y), 1.0f) << "input " << in[(size_t) i];
        ASSERT_GE (y, previous) << "input " << in[(size_t) i];
        previous = y;
    }
}

TEST (TransientShapers, ZeroAmountLeavesTheBandUntouched)
{
    juce::Random random (3);
    juce::AudioBuffer<float> input (2, 4000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            input.setSample (ch, i, (random.nextFloat() - 0.5f) * (i % 700 < 50 ? 1.0f : 0.05f));

    korv::AttackShaper attack;
    korv::SustainShaper sustain;
    attack.prepare (shaperSpec (4000));
    sustain.prepare (shaperSpec (4000));
    // amount is left unset, so both shapers run with their initial amount. By the reference
    // formula, amount 0 caps the ratio at 0 and gives a gain of exactly 1, which ASSERT_EQ
    // requires bit for bit.
    attack.mixRamp.setTarget (1.0f);
    sustain.mixRamp.setTarget (1.0f);

    juce::AudioBuffer<float> work (input);
    attack.process (work, 2, 4000);
    // Sustain processes the attack output in work, with the untouched input as its second buffer.
    sustain.process (work, input, 2, 4000);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4000; ++i)
            ASSERT_EQ (work.getSample (ch, i), input.getSample (ch, i));
}

TEST (TransientShapers, SettledConstantLevelGetsTheAmountInDecibels)
{
    struct Case { float amount; float expectedDb; };
    // Rozaz 1, 0 and 0.52: below |a| = 0.1 the ratio limit 10|a| takes over.
    for (auto c : { Case { 1.5f, 1.5f }, Case { -1.5f, -1.5f }, Case { 0.06f, 0.036f } })
    {
        // 120000 samples (about 0.68 s) of a constant 0.25 let the fast and slow envelopes meet,
        // so the last sample shows the settled gain. There d = 0 and r = 1, capped at 10|a|; for
        // amount 0.06 the cap of 0.6 gives 0.036 dB.
        const int n = 120000;
        juce::AudioBuffer<float> input (2, n);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (input.getWritePointer (ch), 0.25f, n);

        korv::AttackShaper attack;
        attack.prepare (shaperSpec (n));
        attack.amount = c.amount;
        attack.mixRamp.setTarget (1.0f);
        juce::AudioBuffer<float> attacked (input);
        attack.process (attacked, 2, n);

        korv::SustainShaper sustain;
        sustain.prepare (shaperSpec (n));
        sustain.amount = c.amount;
        sustain.mixRamp.setTarget (1.0f);
        juce::AudioBuffer<float> sustained (input);
        sustain.process (sustained, input, 2, n);

        for (int ch = 0; ch < 2; ++ch)
        {
            // The last sample divided by the input level gives the applied gain in dB.
            EXPECT_NEAR (decibels (attacked.getSample (ch, n - 1) / 0.25f), c.expectedDb, 1e-4f) << c.amount;
            EXPECT_NEAR (decibels (sustained.getSample (ch, n - 1) / 0.25f), c.expectedDb, 1e-4f) << c.amount;
        }
    }
}

TEST (TransientShapers, SilenceStaysSilent)
{
    korv::AttackShaper attack;
    korv::SustainShaper sustain;
    attack.prepare (shaperSpec (512));
    sustain.prepare (shaperSpec (512));
    attack.amount = sustain.amount = 1.5f;
    attack.mixRamp.setTarget (1.0f);
    sustain.mixRamp.setTarget (1.0f);

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::AudioBuffer<float> work (silence);
    attack.process (work, 2, 512);
    sustain.process (work, silence, 2, 512);
    // Both envelopes at 0 read as -100 dB, so d = 0 and the gain stays finite, and every output is
    // 0 times that gain. Only channel 0 is measured.
    EXPECT_EQ (work.getMagnitude (0, 512), 0.0f);
}

TEST (TransientShapers, OnsetGainIsBoundedByTheRatioLimit)
{
    // Silence, then a step: the fast envelope runs ahead of the slow one.
    const int n = 40000;
    // One channel: 1000 zero samples, then a constant 0.01 step.
    juce::AudioBuffer<float> input (1, n);
    for (int i = 0; i < n; ++i)
        input.setSample (0, i, i < 1000 ? 0.0f : 0.01f);

    for (float amount : { 1.5f, -1.5f })
    {
        korv::AttackShaper attack;
        attack.prepare ({ oversampledRate, (juce::uint32) n, 1 });
        attack.amount = amount;
        attack.mixRamp.setTarget (1.0f);
        juce::AudioBuffer<float> work (input);
        attack.process (work, 1, n);

        // Gains are measured only from the step on, relative to 0.01.
        float most = -1000.0f, least = 1000.0f;
        for (int i = 1000; i < n; ++i)
        {
            const float db = decibels (work.getSample (0, i) / 0.01f);
            most = std::max (most, db);
            least = std::min (least, db);
        }

        if (amount > 0)
        {
            // The ratio cap of 10 * 1.5 = 15 bounds the gain at 1.5 * 15 = 22.5 dB, and a peak
            // above 20 dB shows the cap is nearly reached at the onset. The capped ratio is never
            // negative, so a positive amount never cuts.
            EXPECT_LE (most, 22.5f + 1e-4f);
            EXPECT_GT (most, 20.0f); // the onset is lifted hard
            EXPECT_GE (least, 0.0f);
        }
        else
        {
            // A negative amount mirrors this: never below -22.5 dB, past -20 dB at the onset, and
            // never a boost.
            EXPECT_GE (least, -22.5f - 1e-4f);
            EXPECT_LT (least, -20.0f);
            EXPECT_LE (most, 0.0f);
        }
    }
}

TEST (TransientShapers, DecayRaisesTheSustainGainAboveTheSettledAmount)
{
    // A hit that decays slowly: the 750 ms envelope falls below the 1000 ms one.
    const int n = 176400;
    juce::AudioBuffer<float> input (1, n);
    // A decay with a 40000-sample time constant, about 0.23 s at this rate, over one second.
    for (int i = 0; i < n; ++i)
        input.setSample (0, i, 0.5f * std::exp (-(float) i / 40000.0f));

    for (float amount : { 1.5f, -1.5f })
    {
        korv::SustainShaper sustain;
        sustain.prepare ({ oversampledRate, (juce::uint32) n, 1 });
        sustain.amount = amount;
        sustain.mixRamp.setTarget (1.0f);
        juce::AudioBuffer<float> work (input);
        sustain.process (work, input, 1, n);

        // Output over input at the last sample. During the decay slow over fast is above 1, so the
        // dB gain c * amount exceeds |amount| by more than 0.1 dB.
        const float tailDb = decibels (work.getSample (0, n - 1) / input.getSample (0, n - 1));
        if (amount > 0)
            EXPECT_GT (tailDb, 1.5f + 0.1f);
        else
            EXPECT_LT (tailDb, -1.5f - 0.1f);
    }
}

TEST (TransientShapers, ResetStartsTheEnvelopesFromZero)
{
    juce::Random random (5);
    juce::AudioBuffer<float> input (2, 3000);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            input.setSample (ch, i, random.nextFloat() - 0.5f);

    // Each run sets amount 1.2 and full mix, then runs attack and sustain on a copy of the input,
    // leaving envelope state behind.
    auto run = [&] (korv::AttackShaper& attack, korv::SustainShaper& sustain)
    {
        attack.amount = sustain.amount = 1.2f;
        attack.mixRamp.setTarget (1.0f);
        sustain.mixRamp.setTarget (1.0f);
        juce::AudioBuffer<float> work (input);
        attack.process (work, 2, 3000);
        sustain.process (work, input, 2, 3000);
        return work;
    };

    korv::AttackShaper attack;
    korv::SustainShaper sustain;
    attack.prepare (shaperSpec (3000));
    sustain.prepare (shaperSpec (3000));
    const auto fresh = run (attack, sustain);
    // The second run leaves nonzero envelope state, which reset must clear.
    run (attack, sustain);
    attack.reset();
    sustain.reset();
    const auto afterReset = run (attack, sustain);

    // After reset the output must equal the first run bit for bit.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (fresh.getSample (ch, i), afterReset.getSample (ch, i));
}
