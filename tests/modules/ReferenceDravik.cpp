/*
 * Implements the reference chain declared in the header as straight scalar code. The free
 * functions each compute one sample of level, shaper gain, shaper mix, saturation or soft clip.
 * ReferenceModule::render uses them in three passes over the 4x oversampled data: first it splits
 * each sample into bands and runs the four peak followers on the middle band, then it shapes and
 * saturates the middle band channel by channel, then it sums the bands with the fading middle
 * level, clips and downsamples. prepare must run before render, because it sizes the per-channel
 * stores and the filter states.
 */
#include "ReferenceDravik.h"

#include <cmath>

namespace dravik::test::reference
{
// Zero or negative envelopes and anything below -100 dB all give -100, so later differences stay
// finite. For example, 0.5 gives about -6.02 dB and 1e-6 gives -120, which is clamped to -100.
float levelDb (float envelope)
{
    if (envelope > 0.0f)
    {
        float db = 20.0f * std::log10 (envelope);
        if (db < -100.0f)
            db = -100.0f;
        return db;
    }
    return -100.0f;
}

float shaperGain (float fastEnvelope, float slowEnvelope, float amount, bool attack)
{
    // The ratio is capped at 10|amount|, so the dB gain c * amount stays within 10 amount squared.
    // With amount 1.5 the cap is 15 and the gain tops out at 22.5 dB. With amount 0 the cap is 0
    // and the result is exactly 1.
    const float limit = 10.0f * std::fabs (amount);
    const float F = levelDb (fastEnvelope);
    const float S = levelDb (slowEnvelope);
    // A settled constant input makes both envelopes equal, so d = 0, r = 1, and the gain is amount
    // dB (1.5 gives about 1.189 linear). When d is at or below -100 dB the ratio is taken as 0.
    const float d = attack ? F - S : S - F;
    float r = 0.0f;
    if (d > -100.0f)
        r = std::pow (10.0f, d / 20.0f);
    float c = r;
    if (c > limit)
        c = limit;
    // The capped linear ratio is used as a count of decibels: amount 0.06 caps r at 0.6, which
    // gives 0.036 dB.
    const float g = c * amount;
    if (g > -100.0f)
        return std::pow (10.0f, g / 20.0f);
    return 0.0f;
}

float shaperOutput (float x, float gain, float w)
{
    // With w = 1, as render uses it, the unshaped term is exactly zero and the result is x * gain
    // rounded once.
    const float shaped = x * gain * w;
    const double unshaped = (double) x * (1.0 - (double) w);
    return (float) ((double) shaped + unshaped);
}

float saturate (float x, float d, float o, float m, float level, float scale)
{
    // y is an odd curve bounded by plus and minus 1, so large inputs approach x(1 - m) plus or
    // minus q o m.
    const float v = d * x;
    float y;
    if (v > 0.0f)
        y = 1.0f - std::exp (-v);
    else
        y = std::exp (v) - 1.0f;
    float q = 0.0f;
    // The level becomes an attenuation in dB. With the defaults, 15 * 0.14888504 ≈ 2.2333 dB gives
    // q ≈ 0.7733, so a large x yields 0.86 x + 0.1083 and a small x yields about 1.0129 x.
    if (-level * scale > -100.0f)
        q = std::pow (10.0f, -level * scale / 20.0f);
    return x * (1.0f - m) + ((y * (q * o)) * m);
}

float softClip (float x, float s)
{
    // t is the threshold, about 0.5011872. k makes the parabola's slope reach zero at kneeEnd = 2
    // - t ≈ 1.4988128, where its value is exactly 1; kNeg and kneeEndNeg mirror these below zero.
    // For x = 1: 1 - 0.50119 * 0.4988^2 ≈ 0.8753.
    const float t = std::pow (10.0f, -0.3f);
    const float k = 0.25f / (1.0f - t);
    const float kneeEnd = (t * (2.0f * k) + 1.0f) / (2.0f * k);
    const float kNeg = 0.25f / (-1.0f + t);
    const float kneeEndNeg = (1.0f - t * (2.0f * kNeg)) / (2.0f * kNeg);

    float y = x;
    if (x > t)
    {
        if (x > kneeEnd)
            y = 1.0f;
        else
            y = x - k * ((x - t) * (x - t));
    }
    // This branch tests y rather than x, but the positive branch never leaves y below t, so only
    // inputs under -t reach it.
    if (y < -t)
    {
        if (y < kneeEndNeg)
            y = -1.0f;
        else
            y = y - kNeg * ((y - (-t)) * (y - (-t)));
    }
    // s blends the clipped and dry signals in double precision; the default of 1 returns y.
    return (float) ((double) (y * s) + (double) x * (1.0 - (double) s));
}

// numChannels must be at most 2, because every band and envelope store holds two channel vectors.
// maximumBlockSize bounds numSamples in later renders, because each store holds four times that
// many samples.
void ReferenceModule::prepare (double sampleRate, int maximumBlockSize, int numChannels)
{
    channels = numChannels;
    // The filters, followers and middle fader all run at the oversampled rate, four times the host
    // rate.
    rate = sampleRate * 4.0;
    oversampler.initProcessing ((size_t) maximumBlockSize);

    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) (maximumBlockSize * 4), (juce::uint32) numChannels };
    for (auto* f : { &lowSplit, &highSplit, &lowAllPass })
        f->prepare (spec);
    for (auto* f : { &attackFast, &attackSlow, &sustainFast, &sustainSlow })
    {
        f->prepare (spec);
        f->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    }
    lowAllPass.setType (juce::dsp::LinkwitzRileyFilterType::allpass);

    for (auto* bufferSet : { &low, &middle, &high, &attackFastEnvelope, &attackSlowEnvelope,
                             &sustainFastEnvelope, &sustainSlowEnvelope })
        for (auto& v : *bufferSet)
            v.assign ((size_t) maximumBlockSize * 4, 0.0f);

    middleLevel.prepare (rate);
    // Clearing the flag makes the next render give the fader a target of 1 before its real one.
    middleLevelSet = false;
    splitSamples = 0;
}

// Clears the oversampler, filter and fader state and restarts the 4096-sample zeroing count. It
// leaves the stores alone, since each render rewrites every sample it reads.
void ReferenceModule::reset()
{
    oversampler.reset();
    for (auto* f : { &lowSplit, &highSplit, &lowAllPass })
        f->reset();
    for (auto* f : { &attackFast, &attackSlow, &sustainFast, &sustainSlow })
        f->reset();
    middleLevel.reset();
    middleLevelSet = false;
    splitSamples = 0;
}

void ReferenceModule::render (juce::AudioBuffer<float>& buffer, int numSamples, float rozaz)
{
    // rozaz in [0, 1] maps to b in [-1, 1] and amount in [-1.5, 1.5]. For example, rozaz 0.52
    // gives b = 0.04 and amount 0.06.
    const float b = rozaz + rozaz - 1.0f;
    const float amount = 1.5f * b;

    if (! middleLevelSet)
    {
        middleLevel.setTarget (1.0f);
        middleLevelSet = true;
    }
    // Only rozaz above 0.5 lowers the middle band: rozaz 1 gives -1.2 dB, about 0.871 linear.
    // Anything at or below 0.5 keeps 0 dB, a gain of 1.
    const float c = b > 0.0f ? -1.2f * b : 0.0f;
    middleLevel.setTarget (c > -100.0f ? std::pow (10.0f, c / 20.0f) : 0.0f);

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) channels, (size_t) numSamples);
    // up holds the 4x data that the later passes read from and write back into, and n is its
    // length.
    auto up = oversampler.processSamplesUp (block);
    const int n = numSamples * 4;

    // Crossovers and follower times (in ms) are set on every render. The all-pass uses the high
    // crossover so the low band gets the phase shift that the high split gives the other two
    // bands.
    lowSplit.setCutoffFrequency (40.0f);
    highSplit.setCutoffFrequency (20000.0f);
    lowAllPass.setCutoffFrequency (20000.0f);

    attackFast.setAttackTime (2.0f);
    attackFast.setReleaseTime (80.0f);
    attackSlow.setAttackTime (80.0f);
    attackSlow.setReleaseTime (80.0f);
    sustainFast.setAttackTime (2.0f);
    sustainFast.setReleaseTime (750.0f);
    sustainSlow.setAttackTime (2.0f);
    sustainSlow.setReleaseTime (1000.0f);

    // Sample-major order: every channel of sample i is split and followed before sample i + 1. The
    // zeroing counter advances once per oversampled sample, not once per channel.
    for (int i = 0; i < n; ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = up.getSample (ch, i);
            float low0, high0, mid, hi;
            lowSplit.processSample (ch, x, low0, high0);
            low[(size_t) ch][(size_t) i] = lowAllPass.processSample (ch, low0);
            highSplit.processSample (ch, high0, mid, hi);
            middle[(size_t) ch][(size_t) i] = mid;
            high[(size_t) ch][(size_t) i] = hi;

            // Every envelope follows the unprocessed middle band.
            attackFastEnvelope[(size_t) ch][(size_t) i] = attackFast.processSample (ch, mid);
            attackSlowEnvelope[(size_t) ch][(size_t) i] = attackSlow.processSample (ch, mid);
            sustainFastEnvelope[(size_t) ch][(size_t) i] = sustainFast.processSample (ch, mid);
            sustainSlowEnvelope[(size_t) ch][(size_t) i] = sustainSlow.processSample (ch, mid);
        }

        // Tiny filter states and envelopes are zeroed every 4096 samples, counted from prepare
        // or reset, whatever the block sizes.
        if (++splitSamples % 4096 == 0)
        {
            for (auto* f : { &lowSplit, &highSplit, &lowAllPass })
                f->snapToZero();
            for (auto* f : { &attackFast, &attackSlow, &sustainFast, &sustainSlow })
                f->snapToZero();
        }
    }

    // Channel-major pass over the stored middle band: attack shaping then sustain shaping when
    // enabled, each with mix 1, then saturation with the header's default settings.
    for (int ch = 0; ch < channels; ++ch)
    {
        for (int i = 0; i < n; ++i)
        {
            float x = middle[(size_t) ch][(size_t) i];

            if (shapersOn)
            {
                const auto at = (size_t) i;
                x = shaperOutput (x, shaperGain (attackFastEnvelope[(size_t) ch][at], attackSlowEnvelope[(size_t) ch][at], amount, true), 1.0f);
                x = shaperOutput (x, shaperGain (sustainFastEnvelope[(size_t) ch][at], sustainSlowEnvelope[(size_t) ch][at], amount, false), 1.0f);
            }

            middle[(size_t) ch][(size_t) i] = saturate (x);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // One fader step per oversampled sample, shared by all channels, so every channel gets the
        // same middle gain.
        const float r = middleLevel.next();

        for (int ch = 0; ch < channels; ++ch)
        {
            float s = 0.0f;
            s += low[(size_t) ch][(size_t) i] * 1.0f;
            s += middle[(size_t) ch][(size_t) i] * r;
            s += high[(size_t) ch][(size_t) i] * 1.0f;
            // The clipped band sum overwrites the oversampled data in place.
            up.setSample (ch, i, softClip (s));
        }
    }

    // Filters the data back down into block, which wraps buffer, so the result lands in the
    // caller's buffer.
    oversampler.processSamplesDown (block);
}
} // namespace dravik::test::reference
