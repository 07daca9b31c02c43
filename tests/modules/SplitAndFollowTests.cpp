// The split-and-follow kernel against JUCE's Linkwitz-Riley and ballistics filters run sample by
// sample: the same bits for every band and envelope, in both kernel builds, with one and two
// channels, across runs of any length and the zeroing of tiny states between them.

#include "modules/BandSplitter.h"
#include "modules/TransientShapers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace
{
// Collects the kernel builds to compare: the baseline build always, and the AVX2 build only when
// its accessor returns non-null.
std::vector<const korv::vectormaths::Kernels*> everyBuild()
{
    std::vector<const korv::vectormaths::Kernels*> builds { &korv::vectormaths::baseline() };
    if (auto* avx2 = korv::vectormaths::avx2())
        builds.push_back (avx2);
    return builds;
}

// Compares bit patterns, so 0.0 and -0.0 count as different while identical NaNs count as equal;
// operator== would do neither.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// One test condition: a sample rate, the two crossover frequencies, and attack and release times
// in milliseconds for each of the four followers. Follower k feeds envelope stream k.
struct Setting
{
    double rate;
    float lowCrossover, highCrossover;
    float times[4][2]; // attack, release per follower, ms
};
} // namespace

TEST (SplitAndFollow, SameBitsAsJucesFiltersInEveryBuild)
{
    // The first setting is the reference module's own: 4 x 44100 Hz, crossovers at 40 Hz and 20
    // kHz, and the same follower times. The second uses other crossovers and extreme times,
    // including a 0 ms attack and a 0.0005 ms release.
    const std::vector<Setting> settings {
        { 176400.0, 40.0f, 20000.0f, { { 2.0f, 80.0f }, { 80.0f, 80.0f }, { 2.0f, 750.0f }, { 2.0f, 1000.0f } } },
        { 384000.0, 300.0f, 5000.0f, { { 0.0f, 5.0f }, { 1.0f, 0.0005f }, { 10.0f, 10.0f }, { 0.5f, 3000.0f } } },
    };
    constexpr int total = 20000;

    for (const auto* build : everyBuild())
    {
        for (const auto& setting : settings)
        {
            for (int channels : { 2, 1 })
            {
                // Loud noise, then a decay into the range the zeroing acts on.
                std::mt19937 rng ((unsigned) channels);
                // Both input channels are filled even when only one is used. After 8000 samples
                // the scale decays by a factor of 0.995 per sample, down to about 7.6e-27 at the
                // last sample.
                std::uniform_real_distribution<float> noise (-3.0f, 3.0f);
                std::vector<float> input[2];
                for (auto& in : input)
                    for (int i = 0; i < total; ++i)
                        in.push_back (noise (rng) * (i < 8000 ? 1.0f : std::pow (0.995f, (float) (i - 8000))));

                // One spec prepares both sides, so they share the rate and the two-channel
                // capacity even in the one-channel case.
                const juce::dsp::ProcessSpec spec { setting.rate, 512, 2 };
                juce::dsp::LinkwitzRileyFilter<float> f0, f1, f2;
                for (auto* f : { &f0, &f1, &f2 })
                    f->prepare (spec);
                // f0, f1 and the all-pass f2 rebuild the reference split: the low crossover, the
                // high crossover, and an all-pass at the high crossover for the low band.
                f2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
                f0.setCutoffFrequency (setting.lowCrossover);
                f1.setCutoffFrequency (setting.highCrossover);
                f2.setCutoffFrequency (setting.highCrossover);

                std::array<juce::dsp::BallisticsFilter<float>, 4> juceFollowers;
                std::array<korv::PeakFollower, 4> followers;
                for (size_t k = 0; k < 4; ++k)
                {
                    juceFollowers[k].prepare (spec);
                    juceFollowers[k].setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
                    juceFollowers[k].setAttackTime (setting.times[k][0]);
                    juceFollowers[k].setReleaseTime (setting.times[k][1]);
                    // Each korv follower gets the same rate and times as its JUCE counterpart k,
                    // whose output is expected in stream 3 + k.
                    followers[k].prepare (setting.rate);
                    followers[k].setAttackTime (setting.times[k][0]);
                    followers[k].setReleaseTime (setting.times[k][1]);
                }

                korv::BandSplitter splitter;
                splitter.crossovers = { setting.lowCrossover, setting.highCrossover };
                splitter.prepare (spec);

                // Seven output streams per channel: low, middle, high, then the four envelopes.
                std::vector<float> out[7][2];
                for (auto& stream : out)
                    for (auto& ch : stream)
                        ch.assign (total, 0.0f);

                // Run lengths of 1 to 700 samples come from a fixed seed, so every setting and
                // build sees the same run boundaries. The last run is cut to whatever remains.
                std::mt19937 runs (7);
                std::uniform_int_distribution<int> runLength (1, 700);
                bool same = true;
                int firstDifference = -1;

                // Random-length runs walk through the input, and after each run both sides zero
                // their tiny states, so the zeroing falls at arbitrary sample positions. The loop
                // stops at the first mismatch.
                for (int start = 0; start < total && same;)
                {
                    const int n = std::min (runLength (runs), total - start);

                    // Each block points into the inputs and output streams at start, so the kernel
                    // writes exactly the samples that the JUCE side recomputes below.
                    korv::vectormaths::SplitBlock block {};
                    block.numChannels = channels;
                    block.numSamples = n;
                    for (int ch = 0; ch < channels; ++ch)
                    {
                        block.input[ch] = input[ch].data() + start;
                        block.low[ch] = out[0][ch].data() + start;
                        block.middle[ch] = out[1][ch].data() + start;
                        block.high[ch] = out[2][ch].data() + start;
                        for (int k = 0; k < 4; ++k)
                            block.envelopes[k][ch] = out[3 + k][ch].data() + start;
                    }
                    // The kernel advances the followers' state directly, which carries it from one
                    // run to the next.
                    for (size_t k = 0; k < 4; ++k)
                        block.followers[k] = &followers[k].state;
                    build->splitAndFollow (splitter.filter0, splitter.filter1, splitter.filter2, block);

                    for (int i = start; i < start + n; ++i)
                    {
                        for (int ch = 0; ch < channels; ++ch)
                        {
                            // Per sample and channel, this uses the same order as the reference
                            // module: split, all-pass the low part, split the rest, then feed the
                            // middle band to each follower.
                            float low0, high0, middle, high;
                            f0.processSample (ch, input[(size_t) ch][(size_t) i], low0, high0);
                            const float low = f2.processSample (ch, low0);
                            f1.processSample (ch, high0, middle, high);
                            float expected[7] { low, middle, high, 0, 0, 0, 0 };
                            for (size_t k = 0; k < 4; ++k)
                                expected[3 + k] = juceFollowers[k].processSample (ch, middle);

                            // Only the first mismatching sample is recorded.
                            for (int stream = 0; stream < 7; ++stream)
                                if (! sameBits (out[stream][ch][(size_t) i], expected[stream]) && same)
                                {
                                    same = false;
                                    firstDifference = i;
                                }
                        }
                    }

                    // Both sides zero their tiny states at the same moments.
                    splitter.snapToZero();
                    for (auto* f : { &f0, &f1, &f2 })
                        f->snapToZero();
                    for (size_t k = 0; k < 4; ++k)
                    {
                        followers[k].snapToZero();
                        juceFollowers[k].snapToZero();
                    }
                    start += n;
                }

                // The message names the build, the channel count, the crossovers and the first
                // differing sample, or -1 if there was none.
                EXPECT_TRUE (same) << build->name << ", " << channels << " channel(s), crossovers " << setting.lowCrossover
                                   << " and " << setting.highCrossover << ": first difference at sample " << firstDifference;
            }
        }
    }
}
