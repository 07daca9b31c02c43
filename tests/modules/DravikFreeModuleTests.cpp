/*
 * Tests the free Dravik module against a literal reference and against its own rules: following
 * Rozaz from block to block, the middle band's gain ramp, silence, latency, independence from
 * block size and from other parameters, staying within buffers, rendering without allocation,
 * reset and low host rates. ModuleFixture holds the parameter values, the RenderInfo and the
 * module, and process feeds a buffer through in a given block pattern. referenceOutput runs
 * ReferenceModule block by block with a Rozaz value per block. Comparisons against the reference
 * allow 1e-6; block-pattern, parameter and mono checks demand output identical to the bit.
 */
#include "ModuleTestSupport.h"
#include "ReferenceDravik.h"
#include "modules/BandSplitter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using dravik::test::ModuleFixture;
namespace ref = dravik::test::reference;

namespace
{
constexpr double hostRate = 44100.0;

// Runs the reference block by block, copying each block in and out of a scratch buffer;
// rozazForBlock receives the block index so Rozaz can change between blocks, and withShapers false
// leaves out the reference's shaping stages.
juce::AudioBuffer<float> referenceOutput (const juce::AudioBuffer<float>& input, int blockSize,
                                          const std::function<float (int)>& rozazForBlock, bool withShapers = true)
{
    ref::ReferenceModule reference (withShapers);
    reference.prepare (hostRate, blockSize, input.getNumChannels());

    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (input.getNumChannels(), blockSize);
    int index = 0;
    for (int start = 0; start < input.getNumSamples(); start += blockSize, ++index)
    {
        // The last block is shortened to what remains: 1000 samples in blocks of 512 give 512,
        // then 488.
        const int n = std::min (blockSize, input.getNumSamples() - start);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        reference.render (block, n, rozazForBlock (index));
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    return output;
}
} // namespace

TEST (DravikFreeModule, MatchesTheLiteralReference)
{
    const auto input = dravik::test::makeTestSignal (hostRate, 8192, 0.3f);

    // Each Rozaz value gets a fresh fixture, so no filter or ramp state carries over from one
    // value to the next.
    for (float rozaz : { 0.0f, 0.2f, 0.5f, 0.77f, 1.0f })
    {
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = rozaz;
        fixture.prepare (hostRate, 512);
        const auto out = fixture.process (input, { 512 });
        const auto expected = referenceOutput (input, 512, [rozaz] (int) { return rozaz; });
        EXPECT_LE (dravik::test::maxAbsDifference (out, expected), 1e-6f) << "Rozaz " << rozaz;
    }
}

TEST (DravikFreeModule, FollowsRozazChangesBetweenBlocksLikeTheReference)
{
    const auto input = dravik::test::makeTestSignal (hostRate, 16384, 0.5f, 7);
    // Each value is held for six blocks of 256 and the five values repeat: blocks 0-5 get 0.5,
    // 6-11 get 1.0, and block 30 starts over at 0.5.
    const auto rozazForBlock = [] (int block) { return std::array<float, 5> { 0.5f, 1.0f, 0.1f, 0.9f, 0.5f }[(size_t) (block / 6) % 5]; };

    ModuleFixture fixture;
    fixture.prepare (hostRate, 256);
    juce::AudioBuffer<float> out (2, input.getNumSamples());
    juce::AudioBuffer<float> block (2, 256);
    // render is called directly and the parameter is changed before each block, so changes land on
    // the same block boundaries as in referenceOutput.
    for (int start = 0, index = 0; start < input.getNumSamples(); start += 256, ++index)
    {
        fixture.values[korv::dravRozaz] = rozazForBlock (index);
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, 256);
        fixture.info.numSamples = 256;
        fixture.module.render (block, fixture.info);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, 256);
    }

    EXPECT_LE (dravik::test::maxAbsDifference (out, referenceOutput (input, 256, rozazForBlock)), 1e-6f);
}

TEST (DravikFreeModule, CentredRozazLeavesOnlySaturationAndClip)
{
    // Loud enough that the clip is busy too.
    const auto input = dravik::test::makeTestSignal (hostRate, 8192, 0.9f, 11);

    ModuleFixture fixture;
    fixture.prepare (hostRate, 512);
    const auto out = fixture.process (input, { 512 });

    // The shapers' gain is exactly 1 there (see the stage tests); what is left differs from the
    // plain arithmetic only by the rounding of the saturation's exponential.
    const auto withoutShapers = referenceOutput (input, 512, [] (int) { return 0.5f; }, false);
    EXPECT_LE (dravik::test::maxAbsDifference (out, withoutShapers), 1e-6f);
    // At Rozaz 0.5 the middle band's ramp never leaves 1: its current and target values are both
    // exactly 1.
    EXPECT_EQ (fixture.module.getBandRamp (1).current, 1.0f);
    EXPECT_EQ (fixture.module.getBandRamp (1).target, 1.0f);
}

TEST (DravikFreeModule, MiddleBandRampHeadsForItsCompensationOverTheRampLength)
{
    // The middle band's target at Rozaz 1 is -1.2 dB as a linear gain, 10^(-1.2/20) ≈ 0.87096.
    const float compensation = std::pow (10.0f, -1.2f / 20.0f);
    EXPECT_NEAR (compensation, 0.8709636f, 1e-7f);

    ModuleFixture fixture;
    fixture.prepare (hostRate, 1024);
    const auto& ramp = fixture.module.getBandRamp (1);
    EXPECT_EQ (ramp.current, 1.0f);

    // Ramp length at 176.4 kHz: 2645 oversampled samples, so 661 host samples leave one step.
    fixture.values[korv::dravRozaz] = 1.0f;
    // The buffer is silent and only info.numSamples of it are rendered, so only the ramp is being
    // watched.
    juce::AudioBuffer<float> block (2, 1024);
    block.clear();
    fixture.info.numSamples = 100;
    fixture.module.render (block, fixture.info);
    // 100 host samples are 400 oversampled steps, leaving 2645 - 400 = 2245; the expected value is
    // rebuilt by the same repeated float addition, so the two agree exactly.
    EXPECT_EQ (ramp.steps, 2645 - 400);
    float expected = 1.0f;
    const float step = (compensation - 1.0f) / 2645.0f;
    for (int i = 0; i < 400; ++i)
        expected += step;
    EXPECT_EQ (ramp.current, expected);

    // 561 more host samples are 2244 more steps (400 + 2244 = 2644), leaving one step, so the
    // value is still just above the target.
    fixture.info.numSamples = 561;
    fixture.module.render (block, fixture.info);
    EXPECT_EQ (ramp.steps, 1);
    EXPECT_GT (ramp.current, compensation);

    // The last host sample covers four oversampled samples, but only one step is left; the ramp
    // lands exactly on the target and stops.
    fixture.info.numSamples = 1;
    fixture.module.render (block, fixture.info);
    EXPECT_EQ (ramp.current, compensation);
    EXPECT_FALSE (ramp.isRamping());

    // Band ramps 0 and 2 never move; reset puts the middle band back at 1 at once.
    EXPECT_EQ (fixture.module.getBandRamp (0).current, 1.0f);
    EXPECT_EQ (fixture.module.getBandRamp (2).current, 1.0f);
    // After reset info.numSamples is still 1, so the next render takes 4 steps from a fresh 2645.
    fixture.module.reset();
    EXPECT_EQ (ramp.current, 1.0f);
    fixture.module.render (block, fixture.info);
    EXPECT_EQ (ramp.steps, 2645 - 4);

    // A block without channels still moves the ramps on.
    juce::AudioBuffer<float> noChannels (0, 10);
    // 10 host samples are 40 steps: 2641 - 40 = 2601, that is 2645 - 44.
    fixture.info.numSamples = 10;
    fixture.module.render (noChannels, fixture.info);
    EXPECT_EQ (ramp.steps, 2645 - 44);
}

TEST (DravikFreeModule, MiddleBandRampStaysAtOneAtOrBelowTheCentre)
{
    // At any of these values the middle band's ramp must stay at 1 and must not be ramping after
    // 2048 samples.
    for (float rozaz : { 0.0f, 0.3f, 0.5f })
    {
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = rozaz;
        fixture.prepare (hostRate, 512);
        fixture.process (dravik::test::makeTestSignal (hostRate, 2048, 0.3f), { 512 });
        EXPECT_EQ (fixture.module.getBandRamp (1).current, 1.0f) << rozaz;
        EXPECT_FALSE (fixture.module.getBandRamp (1).isRamping()) << rozaz;
    }
}

TEST (DravikFreeModule, SilenceInGivesSilenceOut)
{
    // Denormals are flushed for this scope, so the exact-zero checks run in the same
    // floating-point mode as the processor.
    juce::ScopedNoDenormals noDenormals; // as the processor runs it

    for (float rozaz : { 0.0f, 0.5f, 1.0f })
    {
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = rozaz;
        fixture.prepare (hostRate, 512);

        juce::AudioBuffer<float> silence (2, 44100);
        silence.clear();
        const auto out = fixture.process (silence, { 512 });
        EXPECT_EQ (out.getMagnitude (0, out.getNumSamples()), 0.0f) << rozaz;

        // After sound, once the filters have decayed, silence again.
        fixture.process (dravik::test::makeTestSignal (hostRate, 4096, 0.5f), { 512 });
        juce::AudioBuffer<float> longSilence (2, 44100 * 4);
        longSilence.clear();
        const auto tail = fixture.process (longSilence, { 512 });
        // Only the last of the four silent seconds is checked, giving the filters three seconds to
        // decay.
        EXPECT_EQ (tail.getMagnitude (44100 * 3, 44100), 0.0f) << rozaz;
    }
}

TEST (DravikFreeModule, LatencyIs61AtEveryRateAndBlockSize)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (int block : { 1, 64, 512, 4096 })
        {
            ModuleFixture fixture;
            fixture.prepare (rate, block);
            // The reported latency depends neither on the rate nor on the prepared block size,
            // down to blocks of 1.
            EXPECT_EQ (fixture.module.getModuleInfo().latencyInSamples, 61) << rate << " / " << block;
        }
    }
}

// Only Rozaz may affect this module: every other parameter, changed from block to block, must
// leave the output identical to a run with the defaults.
TEST (DravikFreeModule, OtherParametersChangeNothing)
{
    const auto input = dravik::test::makeDrumLoop (hostRate, 1.0, 0.3f);

    for (float rozaz : { 0.2f, 0.9f })
    {
        ModuleFixture untouched, fiddled;
        untouched.values[korv::dravRozaz] = rozaz;
        fiddled.values[korv::dravRozaz] = rozaz;
        untouched.prepare (hostRate, 512);
        fiddled.prepare (hostRate, 512);

        const auto expected = untouched.process (input, { 512 });

        // Move every other parameter to non-default values, differently for each block.
        juce::AudioBuffer<float> out (2, input.getNumSamples());
        juce::AudioBuffer<float> block (2, 512);
        for (int start = 0, index = 0; start < input.getNumSamples(); start += 512, ++index)
        {
            const int n = std::min (512, input.getNumSamples() - start);
            // The toggles, stereo mode, attack and low frequency follow the block index, so
            // successive blocks see different combinations.
            fiddled.values[korv::dravStereoLink] = (float) (index % 2);
            fiddled.values[korv::dravSoftClip] = (float) ((index + 1) % 2);
            fiddled.values[korv::dravSolo] = 1.0f;
            fiddled.values[korv::dravStereoMode] = (float) (index % 3);
            fiddled.values[korv::dravMode] = 1.0f;
            fiddled.values[korv::dravAttack] = 0.1f * (float) (index % 10);
            fiddled.values[korv::dravLowFrequency] = 200.0f + (float) index;
            fiddled.values[korv::dravHighFrequency] = 5000.0f;
            fiddled.values[korv::dravSmoother] = 0.9f;
            fiddled.values[korv::dravMix] = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, n);
            fiddled.info.numSamples = n;
            fiddled.module.render (block, fiddled.info);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, start, block, ch, 0, n);
        }

        EXPECT_TRUE (dravik::test::identical (out, expected)) << rozaz;
    }
}

TEST (DravikFreeModule, OutputDoesNotDependOnBlockSizes)
{
    const auto warmUp = dravik::test::makeTestSignal (hostRate, 2048, 0.2f, 5);
    const auto input = dravik::test::makeDrumLoop (hostRate, 1.0, 0.4f);

    // Each run uses a fresh fixture at Rozaz 0.85 and can warm it first with 2048 samples of test
    // signal in blocks of 512.
    auto run = [&] (const std::vector<int>& pattern, bool warm)
    {
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = 0.85f;
        fixture.prepare (hostRate, 512);
        if (warm)
            fixture.process (warmUp, { 512 });
        return fixture.process (input, pattern);
    };

    // Longer-than-prepared blocks (2000) are processed in parts inside the module.
    const std::vector<std::vector<int>> patterns { { 1 }, { 37 }, { 512, 1, 37, 300 }, { 2000, 7 } };

    // The same to the bit, from a fresh start (where the envelopes are still tiny and get
    // zeroed at fixed sample counts, never at block ends) and once the envelopes are under way.
    for (bool warm : { false, true })
    {
        // For each start state the 512-block run is the expected output, and every pattern must
        // match it to the bit.
        const auto expected = run ({ 512 }, warm);
        for (const auto& pattern : patterns)
            EXPECT_TRUE (dravik::test::identical (run (pattern, warm), expected)) << "first block size " << pattern[0] << (warm ? ", warm" : ", cold");
    }
}

TEST (DravikFreeModule, BlockLongerThanTheScratchBuffersIsProcessedInParts)
{
    // 40000 samples at once: more than the 32768 that fit the band buffers.
    const auto input = dravik::test::makeTestSignal (hostRate, 40000, 0.4f, 3);

    ModuleFixture small, large;
    small.values[korv::dravRozaz] = large.values[korv::dravRozaz] = 0.1f;
    // Both fixtures are prepared with the same 65536 maximum, so only the block pattern differs:
    // nine 4096 blocks plus one of 3136, against a single block of 40000.
    small.prepare (hostRate, 65536);
    large.prepare (hostRate, 65536);

    const auto expected = small.process (input, { 4096 });
    const auto out = large.process (input, { 40000 });
    EXPECT_LE (dravik::test::maxAbsDifference (out, expected), 1e-6f);
    EXPECT_EQ (large.info.numSamples, 40000); // restored after the parts
}

// prepare must leave the spec it is given unchanged, and render must hand back info.numSamples as
// it found it, including 1000, which exceeds the prepared 333.
TEST (DravikFreeModule, LeavesSpecAndSampleCountAsItFoundThem)
{
    ModuleFixture fixture;
    korv::RenderSpec spec { 48000.0, 2, 333 };
    fixture.module.prepare (spec);
    EXPECT_EQ (spec.sampleRate, 48000.0);
    EXPECT_EQ (spec.numChannels, 2);
    EXPECT_EQ (spec.maximumBlockSize, 333);

    juce::AudioBuffer<float> block (2, 1000);
    block.clear();
    for (int n : { 1, 333, 1000 })
    {
        fixture.info.numSamples = n;
        fixture.module.render (block, fixture.info);
        EXPECT_EQ (fixture.info.numSamples, n);
    }
}

TEST (DravikFreeModule, NeverWritesPastItsBuffers)
{
    const auto input = dravik::test::makeTestSignal (hostRate, 100, 0.3f);

    ModuleFixture exact, overstated;
    exact.prepare (hostRate, 512);
    overstated.prepare (hostRate, 512);
    const auto expected = exact.process (input, { 100 });

    // A sample count beyond the buffer is held to the buffer and given back unchanged.
    juce::AudioBuffer<float> block (input);
    // 1000 is more than the 100-sample buffer; the output must equal a render of exactly 100
    // samples, and the count must come back as 1000.
    overstated.info.numSamples = 1000;
    overstated.module.render (block, overstated.info);
    EXPECT_EQ (overstated.info.numSamples, 1000);
    EXPECT_TRUE (dravik::test::identical (block, expected));

    // Channels past the two the module handles are left alone.
    ModuleFixture wide;
    wide.prepare (hostRate, 512);
    // The third channel holds a copy of the left input and must come out equal to it, while
    // channels 0 and 1 must match the stereo run.
    juce::AudioBuffer<float> threeChannels (3, 100);
    for (int ch = 0; ch < 2; ++ch)
        threeChannels.copyFrom (ch, 0, input, ch, 0, 100);
    threeChannels.copyFrom (2, 0, input, 0, 0, 100);
    wide.info.numSamples = 100;
    wide.module.render (threeChannels, wide.info);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ (threeChannels.getSample (0, i), expected.getSample (0, i));
        ASSERT_EQ (threeChannels.getSample (1, i), expected.getSample (1, i));
        ASSERT_EQ (threeChannels.getSample (2, i), input.getSample (0, i));
    }

    // Without scratch buffers there is nowhere to put the bands: the audio passes untouched.
    korv::DravikFreeModule bare;
    // bare is prepared normally but rendered with a default-constructed RenderInfo instead of a
    // fixture's.
    korv::RenderSpec spec { hostRate, 2, 512 };
    bare.prepare (spec);
    korv::RenderInfo noScratch;
    noScratch.numSamples = 100;
    juce::AudioBuffer<float> untouched (input);
    bare.render (untouched, noScratch);
    EXPECT_TRUE (dravik::test::identical (untouched, input));
}

TEST (DravikFreeModule, CentredRozazPassesASteadyToneAtTheSaturatorsSmallSignalGain)
{
    // At 1 kHz the middle band is the whole signal; the saturator adds about +0.11 dB.
    const int n = 44100;
    // A 1 kHz sine at 0.01 amplitude, quiet enough for the saturator's small-signal gain.
    juce::AudioBuffer<float> tone (2, n);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < n; ++i)
            tone.setSample (ch, i, 0.01f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / hostRate));

    ModuleFixture fixture;
    fixture.prepare (hostRate, 512);
    const auto out = fixture.process (tone, { 512 });

    // RMS is measured over the second half only, after the start has settled; the expected gain is
    // 0.86 + 0.14 × 0.7732790 × 1.4125376 ≈ 1.0129, within 0.002.
    const double gain = out.getRMSLevel (0, n / 2, n / 2) / tone.getRMSLevel (0, n / 2, n / 2);
    EXPECT_NEAR (gain, 0.86 + 0.14 * 0.7732790 * 1.4125376, 0.002);
}

TEST (DravikFreeModule, RenderDoesNotAllocate)
{
    ModuleFixture fixture;
    fixture.values[korv::dravRozaz] = 0.9f;
    fixture.prepare (hostRate, 512);

    const auto input = dravik::test::makeDrumLoop (hostRate, 0.5, 0.3f);
    juce::AudioBuffer<float> block (2, 4096);
    juce::AudioBuffer<float> mono (1, 512);
    mono.clear();

    // Every allocation from here until count() is read must be absent, including the mono render,
    // the reset and the render after it.
    dravik::test::AllocationCounter counter;
    int start = 0;
    // The sizes include 1, odd counts and blocks of 2000 and 4096, well past the prepared 512;
    // Rozaz swaps between 0.9 and 0.1 after each block, so ramps start inside the counted renders.
    for (int n : { 512, 1, 37, 300, 512, 2000, 4096 })
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        fixture.info.numSamples = n;
        fixture.module.render (block, fixture.info);
        start += n;
        fixture.values[korv::dravRozaz] = 1.0f - fixture.values[korv::dravRozaz].load();
    }
    fixture.info.numSamples = 512;
    fixture.module.render (mono, fixture.info);
    fixture.module.reset();
    fixture.module.render (block, fixture.info);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (DravikFreeModule, MonoBlockMatchesTheLeftChannelOfStereo)
{
    const auto stereo = dravik::test::makeDrumLoop (hostRate, 0.5, 0.3f);
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());

    ModuleFixture a, b;
    a.values[korv::dravRozaz] = b.values[korv::dravRozaz] = 0.8f;
    a.prepare (hostRate, 256);
    b.prepare (hostRate, 256);
    const auto stereoOut = a.process (stereo, { 256 });
    const auto monoOut = b.process (mono, { 256 });

    // Channel 0 of a mono run must equal channel 0 of a stereo run to the bit.
    for (int i = 0; i < mono.getNumSamples(); ++i)
        ASSERT_EQ (monoOut.getSample (0, i), stereoOut.getSample (0, i)) << i;
}

TEST (DravikFreeModule, ResetMatchesTheReferenceAcrossIt)
{
    const auto input = dravik::test::makeTestSignal (hostRate, 4096, 0.4f, 9);

    ModuleFixture fixture;
    fixture.values[korv::dravRozaz] = 0.95f;
    fixture.prepare (hostRate, 512);
    ref::ReferenceModule reference;
    reference.prepare (hostRate, 512, 2);

    // The second pass comes after both have been reset, so the comparison also covers the state
    // that reset restores.
    for (int pass = 0; pass < 2; ++pass)
    {
        juce::AudioBuffer<float> a (input), b (input);
        for (int start = 0; start < 4096; start += 512)
        {
            juce::AudioBuffer<float> blockA (2, 512), blockB (2, 512);
            for (int ch = 0; ch < 2; ++ch)
            {
                blockA.copyFrom (ch, 0, input, ch, start, 512);
                blockB.copyFrom (ch, 0, input, ch, start, 512);
            }
            fixture.info.numSamples = 512;
            fixture.module.render (blockA, fixture.info);
            reference.render (blockB, 512, 0.95f);
            for (int ch = 0; ch < 2; ++ch)
            {
                a.copyFrom (ch, start, blockA, ch, 0, 512);
                b.copyFrom (ch, start, blockB, ch, 0, 512);
            }
        }
        EXPECT_LE (dravik::test::maxAbsDifference (a, b), 1e-6f) << "pass " << pass;

        // Filters, envelopes, ramps and the oversampler all start again.
        fixture.module.reset();
        reference.reset();
    }
}

TEST (DravikFreeModule, RozazRaisesOrLowersTheCrestFactorOfDrums)
{
    const auto drums = dravik::test::makeDrumLoop (hostRate, 2.0, 0.03f);
    // The first 61 samples, the module's latency, are left out of the crest-factor measure.
    const int skip = 61;

    auto crestAt = [&] (float rozaz)
    {
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = rozaz;
        fixture.prepare (hostRate, 512);
        return dravik::test::crestFactor (fixture.process (drums, { 512 }), skip);
    };

    const double centre = crestAt (0.5f);
    const double lifted = crestAt (1.0f), someLift = crestAt (0.75f);
    const double softened = crestAt (0.0f), someSoftening = crestAt (0.25f);
    std::cout << "crest factors: 0 " << softened << ", 0.25 " << someSoftening << ", 0.5 " << centre
              << ", 0.75 " << someLift << ", 1 " << lifted << "\n";

    // Raising Rozaz to 0.75 must lift the crest factor by more than 10 percent over 0.5 and 1.0
    // must lift it further; 0.25 and 0 must lower it in the same way.
    EXPECT_GT (someLift, centre * 1.1);
    EXPECT_GT (lifted, someLift);
    EXPECT_LT (someSoftening, centre / 1.1);
    EXPECT_LT (softened, someSoftening);
}

TEST (DravikFreeModule, HostRatesBelowTenKilohertzGiveFiniteShapedOutput)
{
    // The high crossover lies above the oversampled Nyquist frequency at these rates.
    for (double rate : { 8000.0, 9000.0 })
    {
        // At 8 and 9 kHz the output must be finite everywhere, its RMS must lie between half and
        // twice the input's, and the crest factors must still rise from Rozaz 0 through 0.5 to 1.
        const auto drums = dravik::test::makeDrumLoop (rate, 2.0, 0.3f);
        auto render = [&] (float rozaz)
        {
            ModuleFixture fixture;
            fixture.values[korv::dravRozaz] = rozaz;
            fixture.prepare (rate, 512);
            return fixture.process (drums, { 512 });
        };

        std::vector<double> crests;
        for (float rozaz : { 0.0f, 0.5f, 1.0f })
        {
            const auto out = render (rozaz);
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << rate << " Hz, sample " << i;

            // The output RMS skips the 61-sample latency at the start; the input RMS uses the
            // whole loop.
            const auto level = out.getRMSLevel (0, 61, out.getNumSamples() - 61) / drums.getRMSLevel (0, 0, drums.getNumSamples());
            EXPECT_GT (level, 0.5f) << rate << " Hz, Rozaz " << rozaz;
            EXPECT_LT (level, 2.0f) << rate << " Hz, Rozaz " << rozaz;
            crests.push_back (dravik::test::crestFactor (out, 61));
        }
        EXPECT_LT (crests[0], crests[1]) << rate;
        EXPECT_GT (crests[2], crests[1]) << rate;
    }
}

TEST (DravikFreeModule, CrossoversMoveOnlyWhereTheFiltersCannotRun)
{
    // From 11,025 Hz up the crossovers are used to the bit, so the output is what it always was;
    // the module keeps to the literal reference there.
    for (double rate : { 11025.0, 44100.0, 48000.0, 96000.0 })
    {
        // From 11025 Hz up the oversampled rate is at least 44100, whose Nyquist frequency of
        // 22050 lies above 20 kHz, so both crossovers come back unchanged.
        EXPECT_EQ (korv::crossoverBelowNyquist (20000.0f, rate * 4), 20000.0f) << rate;
        EXPECT_EQ (korv::crossoverBelowNyquist (40.0f, rate * 4), 40.0f) << rate;

        const auto input = dravik::test::makeTestSignal (rate, 4096, 0.3f);
        ModuleFixture fixture;
        fixture.values[korv::dravRozaz] = 0.8f;
        fixture.prepare (rate, 512);
        const auto out = fixture.process (input, { 512 });

        ref::ReferenceModule reference (true);
        reference.prepare (rate, 512, 2);
        juce::AudioBuffer<float> expected (input);
        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            // block refers to expected's own channels at offset start, so the reference renders
            // expected in place, 512 samples at a time, eight blocks in all.
            juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, 512);
            reference.render (block, 512, 0.8f);
        }
        EXPECT_LE (dravik::test::maxAbsDifference (out, expected), 1e-6f) << rate;
    }

    // At and above the oversampled Nyquist frequency: just below it.
    EXPECT_EQ (korv::crossoverBelowNyquist (20000.0f, 32000.0), 14400.0f);
    // At an oversampled rate of 32000 (Nyquist 16000) 20 kHz becomes 14400, and at 40000 (Nyquist
    // 20000) it becomes 18000, 0.9 of Nyquist in both; 19999 already lies below 20000 and is kept.
    EXPECT_EQ (korv::crossoverBelowNyquist (20000.0f, 40000.0), 18000.0f);
    EXPECT_EQ (korv::crossoverBelowNyquist (19999.0f, 40000.0), 19999.0f);
}
