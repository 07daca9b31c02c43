/*
 * Exercises GUIMeterValueTimer as a ring of peak frames. prepare derives samplesPerFrame and
 * numSlots from the rate and block size, writeBlock gathers per-channel absolute peaks and closes
 * a frame each samplesPerFrame samples, and readFrame hands one frame out. When the ring is dry,
 * readFrame gives empty frames for numSlots reads and then floor values. The helpers build
 * constant blocks and read frames into a vector prefilled with stale values.
 */
#include "core/GUIMeterValueTimer.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

std::vector<float> read (GUIMeterValueTimer& meter)
{
    // Three nines, more than any channel count used here, so a read that leaves old values or a
    // stale length shows up in the comparison.
    std::vector<float> frame { 9.0f, 9.0f, 9.0f }; // stale content must not survive
    meter.readFrame (frame);
    return frame;
}

// Every frame the ring holds right now.
std::vector<std::vector<float>> drain (GUIMeterValueTimer& meter)
{
    std::vector<std::vector<float>> frames;
    // Relies on available counting the frames ready to read; each read lowers it by one.
    while (meter.available > 0)
        frames.push_back (read (meter));
    return frames;
}

using Frame = std::vector<float>;
} // namespace

TEST (MeterRing, SlotCountsFollowRateAndBlockSize)
{
    struct Case { double rate; int block; int perFrame; int slots; };
    // Each case fits one slot more than a block's frames rounded up: 1024/800 rounds to 2, giving
    // 3 slots; 736/735 rounds to 2, giving 3; 4096/1600 rounds to 3, giving 4. At 50 Hz a frame
    // gets 0 samples and the ring 0 slots.
    for (auto c : { Case { 48000.0, 1024, 800, 3 }, Case { 48000.0, 32, 800, 2 }, Case { 44100.0, 735, 735, 2 },
                    Case { 44100.0, 736, 735, 3 }, Case { 96000.0, 4096, 1600, 4 }, Case { 50.0, 512, 0, 0 } })
    {
        GUIMeterValueTimer meter;
        meter.prepare (c.rate, c.block, 2);
        EXPECT_EQ (meter.samplesPerFrame, c.perFrame) << c.rate << " " << c.block;
        EXPECT_EQ (meter.numSlots, c.slots) << c.rate << " " << c.block;
        // The frame storage is as long as the larger of block size and slot count.
        EXPECT_EQ (meter.frames.getNumSamples(), std::max (c.block, c.slots));
    }
}

TEST (MeterRing, UnpreparedRingReadsTwoFloorValuesAndIgnoresWrites)
{
    GUIMeterValueTimer meter;
    // Without prepare the write is dropped and each read gives two floor values.
    meter.writeBlock (constantBlock (2, 2000, 0.8f));
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));
}

TEST (MeterRing, DryRingHoldsForSlotCountReadsThenFallsToFloorAcrossPrepare)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);
    ASSERT_EQ (meter.numSlots, 3);

    // Three slots mean three empty dry reads before the floor. Two happen here, one after the
    // prepare, and only then zeros.
    EXPECT_TRUE (read (meter).empty());
    EXPECT_TRUE (read (meter).empty());
    // A prepare empties the ring but the run of dry reads carries on.
    meter.prepare (48000.0, 1024, 2);
    EXPECT_TRUE (read (meter).empty());
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));

    // A frame that arrives is read and starts the count again.
    meter.writeBlock (constantBlock (2, 800, 0.25f));
    EXPECT_EQ (read (meter), (Frame { 0.25f, 0.25f }));
    // After a frame is read, the count restarts: three empty reads, then floor values.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (read (meter).empty()) << i;
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));
}

TEST (MeterRing, SineAt48kIn1024BlocksGivesOneOrTwoFramesOfWindowPeaks)
{
    constexpr double rate = 48000.0;
    constexpr int block = 1024;
    constexpr int blocks = 60;

    GUIMeterValueTimer meter;
    meter.prepare (rate, block, 2);

    std::vector<float> left (block * blocks), right (block * blocks);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // A 997 Hz sine at half scale; the right channel is a quarter of it, scaled by a pattern
        // repeating every 7 samples, so the channels differ.
        left[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * (double) i / rate);
        right[i] = 0.25f * left[i] * (float) (1.0 + (double) (i % 7) / 10.0);
    }

    std::vector<Frame> frames;
    for (int b = 0; b < blocks; ++b)
    {
        juce::AudioBuffer<float> buffer (2, block);
        buffer.copyFrom (0, 0, left.data() + b * block, block);
        buffer.copyFrom (1, 0, right.data() + b * block, block);
        meter.writeBlock (buffer);

        const auto got = drain (meter);
        // A 1024-sample block spans one or two 800-sample frame boundaries.
        EXPECT_TRUE (got.size() == 1 || got.size() == 2) << "block " << b << ": " << got.size();
        frames.insert (frames.end(), got.begin(), got.end());
    }

    // 60 blocks of 1024 make 61440 samples, which closes 76 whole frames; the last 640 samples are
    // still gathering.
    ASSERT_EQ (frames.size(), (size_t) (block * blocks / 800));

    for (size_t f = 0; f < frames.size(); ++f)
    {
        float peakL = 0.0f, peakR = 0.0f;
        for (size_t i = f * 800; i < (f + 1) * 800; ++i)
        {
            peakL = std::max (peakL, std::abs (left[i]));
            peakR = std::max (peakR, std::abs (right[i]));
        }
        // Exact equality means frame edges fall at multiples of 800 even when a window straddles
        // two blocks.
        ASSERT_EQ (frames[f], (Frame { peakL, peakR })) << "frame " << f;
        // Within the sampling of the sine's peak (half a phase step at 997 Hz).
        EXPECT_NEAR (frames[f][0], 0.5f, 1.1e-3f);
    }
}

TEST (MeterRing, FullRingMergesSoASpikeIsDelayedNotLost)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);

    // 2400 samples are exactly three frames of 800.
    meter.writeBlock (constantBlock (2, 2400, 0.1f)); // fills all three slots
    ASSERT_EQ (meter.available, 3);

    // While nobody reads, a spike and a long stretch of quiet audio gather in the running peak.
    auto spike = constantBlock (2, 5000, 0.0f);
    spike.setSample (0, 1234, -0.9f);
    spike.setSample (1, 4000, 0.6f);
    // With no free slot, all 5000 samples only raise the running peak, so available stays at 3.
    meter.writeBlock (spike);
    EXPECT_EQ (meter.available, 3);

    EXPECT_EQ (read (meter), (Frame { 0.1f, 0.1f }));
    // The first sample that finds a free slot closes the merged frame.
    meter.writeBlock (constantBlock (2, 1, 0.0f));
    // Two frames of 0.1 were still waiting; the merged frame holds the spike's absolute value 0.9
    // and the later 0.6.
    EXPECT_EQ (drain (meter), (std::vector<Frame> { { 0.1f, 0.1f }, { 0.1f, 0.1f }, { 0.9f, 0.6f } }));

    // And the ring is back to one frame per 800 samples.
    meter.writeBlock (constantBlock (2, 800, 0.3f));
    EXPECT_EQ (drain (meter), (std::vector<Frame> { { 0.3f, 0.3f } }));
}

TEST (MeterRing, SilenceAfterLoudReadsZeroAndTheSpanningFrameCarriesThePeak)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);

    meter.writeBlock (constantBlock (2, 1200, -0.9f));
    // 1200 samples close one frame and leave 400 loud samples gathering.
    EXPECT_EQ (drain (meter), (std::vector<Frame> { { 0.9f, 0.9f } }));
    meter.writeBlock (constantBlock (2, 1200, 0.0f));
    // Those 400 loud plus 400 silent samples make a 0.9 frame; the remaining 800 silent samples
    // make a zero frame.
    EXPECT_EQ (drain (meter), (std::vector<Frame> { { 0.9f, 0.9f }, { 0.0f, 0.0f } }));
}

TEST (MeterRing, MonoGivesOneValueFrames)
{
    GUIMeterValueTimer meter;
    meter.prepare (44100.0, 512, 1);
    meter.writeBlock (constantBlock (1, 735, 0.4f));
    EXPECT_EQ (read (meter), (Frame { 0.4f }));
    for (int i = 0; i < meter.numSlots; ++i)
        EXPECT_TRUE (read (meter).empty());
    EXPECT_EQ (read (meter), (Frame { 0.0f }));
}

TEST (MeterRing, InfiniteSampleReadsBackAsFloorAndNaNIsIgnored)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);

    auto b = constantBlock (2, 1600, 0.2f);
    b.setSample (0, 10, -std::numeric_limits<float>::infinity());
    b.setSample (1, 900, std::numeric_limits<float>::quiet_NaN());
    meter.writeBlock (b);

    // Negative infinity in the first left window reads back as 0; the NaN in the second right
    // window leaves that window's 0.2 peak.
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.2f }));
    EXPECT_EQ (read (meter), (Frame { 0.2f, 0.2f }));
}

TEST (MeterRing, RatesBelowSixtyHertzNeverWriteAndAlwaysReadFloor)
{
    GUIMeterValueTimer meter;
    // Zero slots, so nothing written is ever readable.
    meter.prepare (50.0, 512, 2);
    meter.writeBlock (constantBlock (2, 512, 0.7f));
    EXPECT_EQ (read (meter), (Frame { 0.0f, 0.0f }));
}

TEST (MeterRing, BlockWithFewerChannelsMetersTheMissingOnesAsSilence)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);
    // The ring was prepared for two channels; the missing right channel reads 0.
    meter.writeBlock (constantBlock (1, 800, 0.5f));
    EXPECT_EQ (read (meter), (Frame { 0.5f, 0.0f }));
}

TEST (MeterRing, RepeatedPrepareKeepsPeakStorageButEmptiesTheRing)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);
    // Kept to check that a prepare with the same channel count reuses the peak storage.
    const float* storage = meter.runningPeak.data();

    meter.writeBlock (constantBlock (2, 1000, 0.5f)); // one frame plus 200 samples gathering
    meter.prepare (48000.0, 1024, 2);
    EXPECT_EQ (meter.runningPeak.data(), storage);
    EXPECT_EQ (meter.available, 0);

    // The 200 samples gathered before the prepare are gone.
    meter.writeBlock (constantBlock (2, 800, 0.1f));
    EXPECT_EQ (drain (meter), (std::vector<Frame> { { 0.1f, 0.1f } }));

    // A different channel count resizes the running peak to one value.
    meter.prepare (48000.0, 1024, 1);
    EXPECT_EQ (meter.runningPeak.size(), 1u);
}

TEST (MeterRing, WritingAndReadingDoNotAllocate)
{
    GUIMeterValueTimer meter;
    meter.prepare (48000.0, 1024, 2);
    auto loud = constantBlock (2, 1024, 0.7f);
    std::vector<float> frame;
    // Reserved before counting starts, so holding two values needs no new storage during the
    // reads.
    frame.reserve (2);

    dravik::test::AllocationCounter counter;
    for (int i = 0; i < 20; ++i) // runs the ring full, merges, and reads
    {
        meter.writeBlock (loud);
        if (i % 3 == 0)
            meter.readFrame (frame);
    }
    for (int i = 0; i < 10; ++i)
        meter.readFrame (frame);
    EXPECT_EQ (counter.count(), 0u);
}
