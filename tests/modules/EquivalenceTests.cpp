// The module's fast path against the plain per-sample reference: within 1e-6 of it on every kind
// of material, at every part of the Rozaz range.

#include "ModuleTestSupport.h"
#include "ReferenceDravik.h"

#include "modules/SoftClipper.h"
#include "modules/VectorMaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <random>

namespace ref = dravik::test::reference;

namespace
{
// Ceiling on the largest absolute per-sample difference between module and reference output; the
// shaper and clip tests further down use their own relative or exact checks instead.
constexpr float tolerance = 1.0e-6f;

// Calls the sample function once per channel and sample, channel by channel, so a generator that
// keeps state sees its calls in that order every time.
juce::AudioBuffer<float> generate (int channels, int samples, const std::function<float (int ch, int i)>& sample)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, sample (ch, i));
    return b;
}

// A named signal recipe; make takes the sample rate, channel count and length and builds a fresh
// buffer on each call.
struct Material
{
    const char* name;
    std::function<juce::AudioBuffer<float> (double rate, int channels, int samples)> make;
};

// Built once on first use and shared by every test, which calls make itself so each rate and
// channel count gets its own copy of the material.
const std::vector<Material>& materials()
{
    static const std::vector<Material> all {
        { "drums", [] (double rate, int channels, int samples)
          {
              // The loop is asked for a little over the buffer's length in seconds: 36000 samples
              // at 48 kHz gives 0.75 + 0.01 = 0.76 s.
              auto loop = dravik::test::makeDrumLoop (rate, samples / rate + 0.01, 0.5f);
              return generate (channels, samples, [&] (int ch, int i) { return loop.getSample (ch, i); });
          } },
        { "sine", [] (double rate, int channels, int samples)
          {
              return generate (channels, samples, [rate] (int ch, int i)
              {
                  // Each channel gets its own pitch, 220 Hz plus 3 Hz per channel index (220 and
                  // 223 Hz for stereo), at amplitude 0.5.
                  return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * (220.0 + 3.0 * ch) * i / rate);
              });
          } },
        { "noise", [] (double, int channels, int samples)
          {
              // Fixed seed, so the noise is the same on every run and in every case.
              std::mt19937 rng (11);
              std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
              // The generator is captured by reference and advances through generate's
              // channel-then-sample order, so the two channels carry different noise.
              return generate (channels, samples, [&] (int, int) { return noise (rng); });
          } },
        { "silence", [] (double, int channels, int samples)
          {
              // For silence the first test also demands an output of exactly zero.
              return generate (channels, samples, [] (int, int) { return 0.0f; });
          } },
        { "full scale", [] (double rate, int channels, int samples)
          {
              // A square wave at full scale with loud drum hits under it: the clip works hard.
              auto loop = dravik::test::makeDrumLoop (rate, samples / rate + 0.01, 1.0f);
              return generate (channels, samples, [&] (int ch, int i)
              {
                  // A 110 Hz square: the phase is the fractional part of i * 110 / rate and is
                  // high for its first half, about 218 of the 436 samples per period at 48 kHz.
                  const bool high = std::fmod (i * 110.0 / rate, 1.0) < 0.5;
                  // The ±0.7 square plus the drum loop is held to ±1, so the input never goes past
                  // full scale where hits add on.
                  return juce::jlimit (-1.0f, 1.0f, (high ? 0.7f : -0.7f) + loop.getSample (ch, i));
              });
          } },
    };
    return all;
}

// Rozaz is set in the fixture's values before prepare, with a maximum block of 512; the blocks
// list goes to the fixture's process, which the tests use to vary block sizes.
juce::AudioBuffer<float> throughModule (const juce::AudioBuffer<float>& input, double rate, float rozaz, const std::vector<int>& blocks)
{
    dravik::test::ModuleFixture fixture;
    fixture.values[korv::dravRozaz] = rozaz;
    fixture.prepare (rate, 512, input.getNumChannels());
    return fixture.process (input, blocks);
}

// Feeds the reference fixed 512-sample slices: each is copied into a scratch block, rendered in
// place and copied back. 36000 samples give 70 full slices and a last one of 160.
juce::AudioBuffer<float> throughReference (const juce::AudioBuffer<float>& input, double rate, float rozaz)
{
    ref::ReferenceModule reference;
    reference.prepare (rate, 512, input.getNumChannels());

    // Starting from a copy of the input gives the right size and channel count; every sample is
    // then overwritten by the loop.
    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (input.getNumChannels(), 512);
    for (int start = 0; start < input.getNumSamples(); start += 512)
    {
        // n trims the last slice, and only the first n rendered samples of the scratch block are
        // copied back.
        const int n = std::min (512, input.getNumSamples() - start);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            block.copyFrom (ch, 0, input, ch, start, n);
        reference.render (block, n, rozaz);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            output.copyFrom (ch, start, block, ch, 0, n);
    }
    return output;
}
} // namespace

TEST (FastPathEquivalence, EveryMaterialAtEveryRozaz)
{
    const double rate = 48000.0;
    const int samples = 36000; // three drum hits and their decays

    // The printed table is for reading in the test log; the EXPECT below is what decides pass or
    // fail.
    std::cout << std::left << std::setw (12) << "material" << "largest difference at Rozaz 0, 0.25, 0.5, 0.75, 1\n";
    for (const auto& material : materials())
    {
        const auto input = material.make (rate, 2, samples);
        std::cout << std::left << std::setw (12) << material.name;

        // Both ends of the range, the middle and the quarter points.
        for (float rozaz : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            // Here the module gets 512-sample blocks, the same slicing the reference uses; the
            // next test varies the block pattern.
            const auto out = throughModule (input, rate, rozaz, { 512 });
            const auto expected = throughReference (input, rate, rozaz);
            const float difference = dravik::test::maxAbsDifference (out, expected);
            std::cout << std::setw (14) << difference;
            EXPECT_LE (difference, tolerance) << material.name << " at Rozaz " << rozaz;

            if (std::string (material.name) == "silence")
            {
                // getMagnitude is the largest absolute sample over all channels in the range, so 0
                // means every output sample is zero.
                EXPECT_EQ (out.getMagnitude (0, samples), 0.0f);
            }
        }
        std::cout << "\n";
    }
}

TEST (FastPathEquivalence, OtherRatesMonoAndUnevenBlocks)
{
    // Each case changes rate, channel count, block pattern and Rozaz together; { 37, 512, 1, 300 }
    // mixes odd sizes, a full block and a single sample.
    struct Case { double rate; int channels; std::vector<int> blocks; float rozaz; };
    const std::vector<Case> cases {
        { 44100.0, 2, { 37, 512, 1, 300 }, 1.0f },
        { 96000.0, 2, { 512 }, 0.1f },
        { 48000.0, 1, { 64 }, 0.9f },
        { 44100.0, 1, { 511, 2 }, 0.0f },
    };

    for (const auto& c : cases)
    {
        for (const auto& material : materials())
        {
            // The exact-zero check for silence is already made in the test above.
            if (std::string (material.name) == "silence")
                continue;

            // 24000 samples is half a second at 48 kHz and a quarter second at 96 kHz.
            const auto input = material.make (c.rate, c.channels, 24000);
            const auto out = throughModule (input, c.rate, c.rozaz, c.blocks);
            EXPECT_LE (dravik::test::maxAbsDifference (out, throughReference (input, c.rate, c.rozaz)), tolerance)
                << material.name << " at " << c.rate << " Hz, " << c.channels << " channel(s), Rozaz " << c.rozaz;
        }
    }
}

namespace
{
// The baseline kernels always come first, then the AVX2 set when avx2() returns one, so the kernel
// checks run on every set the machine offers.
std::vector<const korv::vectormaths::Kernels*> everyBuild()
{
    std::vector<const korv::vectormaths::Kernels*> builds { &korv::vectormaths::baseline() };
    if (auto* avx2 = korv::vectormaths::avx2())
        builds.push_back (avx2);
    return builds;
}

// Envelope values from silence to above full scale, thick around the -100 dB floor.
std::vector<float> envelopeValues()
{
    // Hand-picked points straddle 1e-5, the -100 dB floor (20 * log10 (1e-5) = -100), and 1.0,
    // plus zero and values below the floor.
    std::vector<float> values { 0.0f, 1.0e-9f, 1.0e-6f, 9.99e-6f, 1.0e-5f, 1.0001e-5f, 1.0e-4f, 0.99999f, 1.0f, 1.00001f, 2.0f };
    // Geometric steps of 1.37 from 1e-5 to just under 2 add 39 points, the last near 1.56, for 50
    // values in all.
    for (float v = 1.0e-5f; v < 2.0f; v *= 1.37f)
        values.push_back (v);
    return values;
}
} // namespace

TEST (FastPathEquivalence, ShaperGainFollowsThePlainLawAtEveryEnvelopePair)
{
    // Every fast value is paired with every slow value: 50 × 50 = 2500 envelope pairs.
    const auto values = envelopeValues();
    std::vector<float> fast, slow;
    for (float f : values)
        for (float s : values)
        {
            fast.push_back (f);
            slow.push_back (s);
        }
    const int n = (int) fast.size();

    for (const auto* build : everyBuild())
    {
        for (float rozaz : { 0.0f, 0.25f, 0.5f, 0.52f, 0.75f, 1.0f })
        {
            // Same mapping as the module's updateControls: 1.5 * (2 * rozaz - 1), so Rozaz 0 gives
            // -1.5, 0.5 gives 0, 0.52 gives 0.06 and 1 gives 1.5. The limit passed is ten times
            // its size.
            const float amount = 1.5f * (rozaz + rozaz - 1.0f);

            // Both shapers in one pass: the attack gain, then the sustain gain on its result.
            std::vector<float> both ((size_t) n, 0.07f);
            // The same fast and slow envelopes feed both shapers, as in the reference loop below:
            // the attack gain first, then the sustain gain on that result.
            build->applyBothShaperGains (both.data(), fast.data(), slow.data(), fast.data(), slow.data(), n, amount, 10.0f * std::abs (amount));
            for (size_t i = 0; i < (size_t) n; ++i)
            {
                const float attacked = ref::shaperOutput (0.07f, ref::shaperGain (fast[i], slow[i], amount, true), 1.0f);
                const float expected = ref::shaperOutput (attacked, ref::shaperGain (fast[i], slow[i], amount, false), 1.0f);
                // The error allowed is relative to the expected value, 8e-6 here, twice the
                // single-shaper bound below, as two gains are applied in turn.
                ASSERT_NEAR (both[i], expected, 8.0e-6f * expected) << build->name << " fast " << fast[i] << " slow " << slow[i];
            }

            for (bool attack : { true, false })
            {
                // A constant input, so each output sample differs only by the gain for its
                // envelope pair.
                std::vector<float> x ((size_t) n, 0.07f);
                build->applyShaperGain (x.data(), fast.data(), slow.data(), n, amount, 10.0f * std::abs (amount), attack);

                for (size_t i = 0; i < (size_t) n; ++i)
                {
                    const float expected = ref::shaperOutput (0.07f, ref::shaperGain (fast[i], slow[i], amount, attack), 1.0f);
                    // The levels' rounding in the plain law, up to a few millionths of the gain.
                    ASSERT_NEAR (x[i], expected, 4.0e-6f * expected)
                        << build->name << " fast " << fast[i] << " slow " << slow[i] << " Rozaz " << rozaz;

                    // Where the level difference sits on the -100 dB edge the result is the plain law's own.
                    const float ratio = attack ? std::max (fast[i], 1.0e-5f) / std::max (slow[i], 1.0e-5f)
                                               : std::max (slow[i], 1.0e-5f) / std::max (fast[i], 1.0e-5f);
                    // Since the numerator is at least 1e-5, this needs a denominator above about
                    // 0.67. For example, fast = 0 and slow = 1 gives 1e-5 for attack, and there
                    // the match must be exact.
                    if (ratio < 1.5e-5f)
                    {
                        ASSERT_EQ (x[i], expected) << build->name << " fast " << fast[i] << " slow " << slow[i];
                    }
                }
            }
        }
    }
}

TEST (FastPathEquivalence, SaturationAndClipFollowThePlainArithmetic)
{
    // Signed zeros, tiny values and very large ones are added to a 0.001 grid over -3 to 3, about
    // 6000 more points.
    std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 1.0e-7f, 0.5f, -0.5f, 1.0f, -1.0f, 70.0f, -70.0f, 1.0e30f, -1.0e30f };
    for (float x = -3.0f; x <= 3.0f; x += 0.001f)
        inputs.push_back (x);
    const int n = (int) inputs.size();

    // drive = 10^0.15 ≈ 1.41, level = 15 × 0.14888504 ≈ 2.23, so q = 10^(-level / 20) ≈ 0.774.
    const float drive = std::pow (10.0f, 0.15f);
    const float level = 0.0f + (15.0f - 0.0f) * 0.14888504f;
    const float q = std::pow (10.0f, -level / 20.0f);

    korv::SoftClipper clipper;
    // The clipper is prepared at 176400 Hz (44.1 kHz times four), and its shape goes straight to
    // the kernels.
    clipper.prepare (176400.0);
    const auto shape = clipper.shape();

    for (const auto* build : everyBuild())
    {
        auto saturated = inputs;
        build->saturate (saturated.data(), n, drive, q * 1.0f, 0.14f);

        std::vector<float> zeros ((size_t) n, 0.0f), clipped ((size_t) n), rampValues ((size_t) n, 1.0f);
        // Low and high are zero and the middle is the input at gain 1 with no ramp array, so each
        // output is the clip of its input alone. The second call scales the middle by an all-ones
        // ramp array with the scalar middle gain at 0, so only the array can let the signal
        // through.
        build->sumAndClip (clipped.data(), zeros.data(), inputs.data(), zeros.data(), 1.0f, nullptr, 1.0f, 1.0f, n, shape);
        std::vector<float> rampedClip ((size_t) n);
        build->sumAndClip (rampedClip.data(), zeros.data(), inputs.data(), zeros.data(), 1.0f, rampValues.data(), 0.0f, 1.0f, n, shape);

        for (size_t i = 0; i < (size_t) n; ++i)
        {
            // The exponential's last bit against the C library's, times the 0.11 it is mixed in at.
            const float expected = ref::saturate (inputs[i]);
            // The allowed error is 2e-8 of the expected value's size and never less than 2e-8.
            ASSERT_NEAR (saturated[i], expected, 2.0e-8f * std::max (1.0f, std::abs (expected))) << build->name << " " << inputs[i];
            // Both clip calls must match the reference bit for bit, with and without the ramp
            // array.
            ASSERT_EQ (clipped[i], ref::softClip (inputs[i])) << build->name << " " << inputs[i];
            ASSERT_EQ (rampedClip[i], ref::softClip (inputs[i])) << build->name << " " << inputs[i];
        }
    }
}
