// The module against a copy of its fast path as it stood before its oversampler, band split and
// envelope followers were rewritten: the same bits for every material, rate, channel count,
// block pattern and Rozaz movement, across reset and a second prepare. (Not across a switch from
// stereo to mono blocks and back without a prepare: JUCE's second oversampling stage ran the
// idle channel on stale samples, where the module now leaves that channel's state alone.)

#include "LandedDravik.h"
#include "ModuleTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using dravik::test::ModuleFixture;

juce::AudioBuffer<float> hotNoise (int channels, int samples)
{
    // Well past full scale, so the clip and every saturation branch are taken.
    juce::AudioBuffer<float> b (channels, samples);
    std::mt19937 rng (23);
    std::uniform_real_distribution<float> noise (-2.5f, 2.5f);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, noise (rng) * (i % 9000 < 3000 ? 1.0f : 0.001f));
    return b;
}

juce::AudioBuffer<float> withChannels (const juce::AudioBuffer<float>& source, int channels)
{
    juce::AudioBuffer<float> b (channels, source.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        b.copyFrom (ch, 0, source, ch % source.getNumChannels(), 0, source.getNumSamples());
    return b;
}

// Renders input through the landed module in blocks of the given sizes (cyclically), Rozaz per block.
struct LandedRunner
{
    LandedRunner (double rate, int maximumBlock, int channels)
    {
        info.allocateScratch();
        korv::RenderSpec spec { rate, channels, maximumBlock };
        module.prepare (spec);
    }

    void process (juce::AudioBuffer<float>& audio, const std::vector<int>& blocks, const std::function<float (int)>& rozaz)
    {
        size_t which = 0;
        for (int start = 0; start < audio.getNumSamples(); ++which)
        {
            const int n = std::min (blocks[which % blocks.size()], audio.getNumSamples() - start);
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
            info.numSamples = n;
            module.render (view, info, rozaz ((int) which));
            start += n;
        }
    }

    dravik::test::landed::LandedModule module;
    korv::RenderInfo info;
};

void processModule (ModuleFixture& fixture, juce::AudioBuffer<float>& audio, const std::vector<int>& blocks,
                    const std::function<float (int)>& rozaz)
{
    size_t which = 0;
    for (int start = 0; start < audio.getNumSamples(); ++which)
    {
        const int n = std::min (blocks[which % blocks.size()], audio.getNumSamples() - start);
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        fixture.values[korv::dravRozaz] = rozaz ((int) which);
        fixture.info.numSamples = n;
        fixture.module.render (view, fixture.info);
        start += n;
    }
}

struct Case
{
    const char* material;
    double rate;
    int channels;
    std::vector<int> blocks;
    int prepared;
};

juce::AudioBuffer<float> material (const std::string& name, double rate, int channels, int samples)
{
    if (name == "drums")
        return withChannels (dravik::test::makeDrumLoop (rate, samples / rate + 0.01, 0.8f), channels);
    if (name == "hot")
        return hotNoise (channels, samples);
    if (name == "tones")
        return withChannels (dravik::test::makeTestSignal (rate, samples, 0.6f, 4), channels);
    juce::AudioBuffer<float> silence (channels, samples);
    silence.clear();
    return silence;
}
} // namespace

TEST (LandedFastPath, SameBitsForEveryMaterialRateChannelCountAndBlockPattern)
{
    const std::vector<Case> cases {
        { "drums", 48000.0, 2, { 512 }, 512 },
        { "drums", 44100.0, 2, { 1, 3, 37, 64, 255, 512 }, 512 },
        { "hot", 96000.0, 2, { 64 }, 64 },
        { "hot", 44100.0, 2, { 2048, 5 }, 2048 },
        { "tones", 48000.0, 1, { 37, 512 }, 512 },
        { "hot", 44100.0, 1, { 255 }, 256 },
        { "silence", 48000.0, 2, { 512 }, 512 },
        { "drums", 22050.0, 2, { 700, 64 }, 512 }, // blocks longer than prepared come in parts
    };

    // Rozaz moves every few blocks, so the middle band's ramp runs and the shapers change sign.
    const auto rozaz = [] (int block) { return std::array<float, 6> { 0.75f, 1.0f, 0.5f, 0.0f, 0.3f, 0.9f }[(size_t) (block / 5) % 6]; };

    for (const auto& c : cases)
    {
        const int samples = (int) (c.rate * 0.6);
        auto expected = material (c.material, c.rate, c.channels, samples);
        auto out = expected;

        LandedRunner landed (c.rate, c.prepared, 2);
        landed.process (expected, c.blocks, rozaz);

        ModuleFixture fixture;
        fixture.prepare (c.rate, c.prepared, 2);
        processModule (fixture, out, c.blocks, rozaz);

        EXPECT_TRUE (dravik::test::identical (out, expected))
            << c.material << " at " << c.rate << " Hz, " << c.channels << " channel(s), first block " << c.blocks[0]
            << ", largest difference " << dravik::test::maxAbsDifference (out, expected);
    }
}

TEST (LandedFastPath, SameBitsAcrossResetAndASecondPrepare)
{
    const double rate = 44100.0;
    auto input = material ("drums", rate, 2, 30000);
    const auto constant = [] (int) { return 0.85f; };

    LandedRunner landed (rate, 512, 2);
    ModuleFixture fixture;
    fixture.prepare (rate, 512, 2);

    auto runBoth = [&] (juce::AudioBuffer<float> audio, const std::vector<int>& blocks)
    {
        auto expected = audio;
        landed.process (expected, blocks, constant);
        processModule (fixture, audio, blocks, constant);
        return std::make_pair (audio, expected);
    };

    auto check = [] (const std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>>& result, const char* step)
    {
        EXPECT_TRUE (dravik::test::identical (result.first, result.second))
            << step << ": largest difference " << dravik::test::maxAbsDifference (result.first, result.second);
    };

    check (runBoth (input, { 512 }), "first run");

    landed.module.reset();
    fixture.module.reset();
    check (runBoth (input, { 128 }), "after reset");

    korv::RenderSpec spec { 48000.0, 2, 256 };
    landed.module.prepare (spec);
    fixture.prepare (48000.0, 256, 2);
    check (runBoth (input, { 256, 3 }), "after a second prepare");
}
