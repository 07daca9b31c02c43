// The module's own four-times oversampler against juce::dsp::Oversampling built with the same
// settings: the same taps, latency and output bits, block by block, for both kernel builds.

#include "modules/FourTimesOversampler.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace
{
using JuceOversampling = juce::dsp::Oversampling<float>;

// The 2 is the number of two-times stages, giving four times overall; the two true flags select
// maximum quality and integer latency.
std::unique_ptr<JuceOversampling> makeJuce (int channels)
{
    return std::make_unique<JuceOversampling> ((size_t) channels, 2, JuceOversampling::filterHalfBandFIREquiripple, true, true);
}

// The baseline kernels are always tested; the AVX2 kernels are added only when avx2() returns
// them.
std::vector<const korv::vectormaths::Kernels*> everyBuild()
{
    std::vector<const korv::vectormaths::Kernels*> builds { &korv::vectormaths::baseline() };
    if (auto* avx2 = korv::vectormaths::avx2())
        builds.push_back (avx2);
    return builds;
}

// Compares bits rather than values, so any rounding difference fails.
bool sameBits (const float* a, const float* b, size_t n) { return std::memcmp (a, b, n * sizeof (float)) == 0; }

struct Signal
{
    const char* name;
    std::function<float (int ch, int i)> sample;
};

const std::vector<Signal>& signals()
{
    // Built once. The noise generator is also static, so each call draws the next value whatever
    // ch and i are, and later runs see different noise; both sides still get the same input
    // because input is filled once and then copied.
    static const std::vector<Signal> all {
        { "hot noise", [] (int ch, int i)
          {
              // Far past full scale, as a loud bus feeds a clipper.
              static std::mt19937 rng (5);
              static std::uniform_real_distribution<float> noise (-4.0f, 4.0f);
              (void) ch; (void) i;
              return noise (rng);
          } },
        { "sweep", [] (int ch, int i)
          {
              const double t = i / 48000.0;
              // A chirp rising from 100 Hz, with each channel's phase offset by its index in
              // radians.
              return 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * (100.0 + 6000.0 * t) * t + ch);
          } },
        { "impulses", [] (int ch, int i) { return i % 193 == ch ? 1.0f : (i % 389 == 7 ? -0.5f : 0.0f); } },
        { "tiny", [] (int, int i) { return (i % 2 == 0 ? 1.0f : -1.0f) * 3.0e-38f * (float) (i % 5); } },
    };
    return all;
}

// What a module does between the two directions: anything, here a hard clip and a gain.
void changeUpsampled (juce::dsp::AudioBlock<float> block)
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            x[i] = juce::jlimit (-1.0f, 1.0f, x[i] * 1.3f);
    }
}
} // namespace

TEST (FourTimesOversampler, JucesTapsAndLatency)
{
    korv::FourTimesOversampler ours;
    auto juce = makeJuce (2);
    ours.initProcessing (64);
    juce->initProcessing (64);
    // Tap counts of the up and down filters for stage 0 and stage 1.
    EXPECT_EQ (ours.getCoefficients (0, true).size(), 119u);
    EXPECT_EQ (ours.getCoefficients (0, false).size(), 79u);
    EXPECT_EQ (ours.getCoefficients (1, true).size(), 51u);
    EXPECT_EQ (ours.getCoefficients (1, false).size(), 35u);
    EXPECT_EQ (ours.getLatencyInSamples(), juce->getLatencyInSamples());
    // Latency is counted in base-rate samples.
    EXPECT_EQ (ours.getLatencyInSamples(), 61.0f);
}

TEST (FourTimesOversampler, SameBitsAsJucesOversamplerForEveryBlockSizeSignalAndBuild)
{
    const std::vector<int> blockSizes { 1, 3, 37, 64, 255, 512 };
    constexpr int totalSamples = 3000;

    for (const auto* build : everyBuild())
    {
        for (int channels : { 2, 1 })
        {
            for (int blockSize : blockSizes)
            {
                for (const auto& signal : signals())
                {
                    juce::AudioBuffer<float> input (channels, totalSamples);
                    for (int ch = 0; ch < channels; ++ch)
                        for (int i = 0; i < totalSamples; ++i)
                            input.setSample (ch, i, signal.sample (ch, i));

                    korv::FourTimesOversampler ours;
                    ours.useKernels (*build);
                    // Both sides are prepared for 512 samples, the largest block size in the list.
                    ours.initProcessing (512);
                    auto juce = makeJuce (channels);
                    juce->initProcessing (512);

                    juce::AudioBuffer<float> a (input), b (input);
                    bool same = true;
                    int firstDifference = -1;

                    // The loop ends after the first block that differs.
                    for (int start = 0; start < totalSamples && same; start += blockSize)
                    {
                        const int n = std::min (blockSize, totalSamples - start);
                        juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) channels, (size_t) start, (size_t) n);
                        juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) channels, (size_t) start, (size_t) n);

                        auto upA = ours.processSamplesUp (blockA);
                        auto upB = juce->processSamplesUp (blockB);
                        // Each input sample gives exactly four upsampled samples.
                        ASSERT_EQ (upA.getNumSamples(), (size_t) (4 * n));
                        for (int ch = 0; ch < channels; ++ch)
                            same = same && sameBits (upA.getChannelPointer ((size_t) ch), upB.getChannelPointer ((size_t) ch), (size_t) (4 * n));

                        changeUpsampled (upA);
                        // Only the 4 * n samples this block produced are changed on JUCE's side.
                        changeUpsampled (upB.getSubBlock (0, (size_t) (4 * n)));
                        // Downsampling writes back into the original block in place.
                        ours.processSamplesDown (blockA);
                        juce->processSamplesDown (blockB);
                        for (int ch = 0; ch < channels; ++ch)
                            same = same && sameBits (blockA.getChannelPointer ((size_t) ch), blockB.getChannelPointer ((size_t) ch), (size_t) n);

                        // Records the start of the first differing block, which is the last block
                        // run.
                        if (! same)
                            firstDifference = start;
                    }

                    EXPECT_TRUE (same) << build->name << ", " << channels << " channel(s), blocks of " << blockSize << ", "
                                       << signal.name << ": first differing block at " << firstDifference;
                }
            }
        }
    }
}

TEST (FourTimesOversampler, ResetClearsLikeJucesAndAShortBlockAfterALongOneStillMatches)
{
    korv::FourTimesOversampler ours;
    ours.initProcessing (256);
    auto juce = makeJuce (2);
    juce->initProcessing (256);

    juce::AudioBuffer<float> input (2, 1024);
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            input.setSample (ch, i, noise (rng));

    for (int pass = 0; pass < 2; ++pass)
    {
        juce::AudioBuffer<float> a (input), b (input);
        for (int start = 0, k = 0; start < 1024; ++k)
        {
            // Alternates 256 and 5, so the blocks are 256, 5, 256, 5, 256, 5 and then 241, the
            // remainder of 1024.
            const int n = std::min (k % 2 == 0 ? 256 : 5, 1024 - start);
            juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), 2, (size_t) start, (size_t) n);
            juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), 2, (size_t) start, (size_t) n);
            // Up and down run with nothing in between, so only the filter state is being compared.
            ours.processSamplesUp (blockA);
            juce->processSamplesUp (blockB);
            ours.processSamplesDown (blockA);
            juce->processSamplesDown (blockB);
            start += n;
        }
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_TRUE (sameBits (a.getReadPointer (ch), b.getReadPointer (ch), 1024)) << "pass " << pass << ", channel " << ch;

        // After reset, pass 1 replays the same input from cleared state and must match again.
        ours.reset();
        juce->reset();
    }
}

TEST (FourTimesOversampler, ProcessesWithoutAllocatingAndLeavesAnIdleChannelAlone)
{
    korv::FourTimesOversampler ours, stereoOnly;
    ours.initProcessing (64);
    stereoOnly.initProcessing (64);

    juce::AudioBuffer<float> stereo (2, 64), copy (2, 64);
    for (int i = 0; i < 64; ++i)
    {
        stereo.setSample (0, i, std::sin (0.1f * (float) i));
        stereo.setSample (1, i, std::cos (0.3f * (float) i));
    }

    auto run = [] (korv::FourTimesOversampler& o, juce::AudioBuffer<float>& buffer, int channels)
    {
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, 0, (size_t) buffer.getNumSamples());
        o.processSamplesUp (block);
        o.processSamplesDown (block);
    };

    // Both oversamplers first get the same stereo block, so their states start equal.
    copy.makeCopyOf (stereo);
    run (ours, copy, 2);
    copy.makeCopyOf (stereo);
    run (stereoOnly, copy, 2);

    // Only the mono run comes between creating the counter and checking it.
    dravik::test::AllocationCounter counter;
    // A mono block advances the first channel only.
    copy.makeCopyOf (stereo);
    // Passes only the first channel, so only channel 0 of ours advances.
    run (ours, copy, 1);
    EXPECT_EQ (counter.count(), 0u);

    juce::AudioBuffer<float> a (stereo), b (stereo);
    run (ours, a, 2);
    run (stereoOnly, b, 2);
    // Channel 1 skipped the mono block, so it still matches stereoOnly; channel 0 saw one extra
    // block of history, so it must differ.
    EXPECT_TRUE (sameBits (a.getReadPointer (1), b.getReadPointer (1), 64));
    EXPECT_FALSE (sameBits (a.getReadPointer (0), b.getReadPointer (0), 64));
}
