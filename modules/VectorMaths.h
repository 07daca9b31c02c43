#pragma once

namespace korv
{
// The module's per-sample functions of whole blocks, four samples at a time. Each kernel gives
// the values of the plain per-sample arithmetic: exponentials and powers of ten are evaluated in
// double precision and rounded once to single, which agrees with the C library's single-precision
// functions to the last bit or within one unit of it. The same code is built for the baseline
// instruction set and for AVX2; the CPU picks one at run time, and both give the same bits.
namespace vectormaths
{
struct ClipShape
{
    float positiveThreshold, positiveCeiling, positiveKneeEnd, positiveCurvature;
    float negativeThreshold, negativeCeiling, negativeKneeEnd, negativeCurvature;
};

// One Linkwitz-Riley crossover (two second-order sections) for both channels, with JUCE's
// coefficients: g = tan (pi fc / fs), h = 1 / (1 + r2 g + g^2), r2 = sqrt 2, all in single precision.
struct CrossoverState
{
    float g = 0.0f, h = 0.0f, r2 = 0.0f;
    float s1[2] {}, s2[2] {}, s3[2] {}, s4[2] {};
};

// One peak envelope follower for both channels: attack and release coefficients and the envelopes.
struct FollowerState
{
    float attack = 0.0f, release = 0.0f;
    float envelope[2] {};
};

// What the split-and-follow kernel reads and writes for one run of samples.
struct SplitBlock
{
    const float* input[2];
    float* low[2];
    float* middle[2];
    float* high[2];
    FollowerState* followers[4];
    float* envelopes[4][2]; // per follower, per channel
    int numChannels;
    int numSamples;
};

struct Kernels
{
    const char* name;

    // x[i] *= the shaper gain of envelopes fast[i] and slow[i]: amount times the envelope ratio
    // (fast over slow, or slow over fast), limited to `limit`, as dB. The ratio of the envelopes
    // floored at 1e-5 is the ratio of their levels floored at -100 dB turned back to linear; near
    // the floor of the ratio itself the gain is computed from the levels, as the plain law does.
    void (*applyShaperGain) (float* x, const float* fast, const float* slow, int n,
                             float amount, float limit, bool fastOverSlow);

    // The attack shaper's gain (fast over slow) and then the sustain shaper's (slow over fast),
    // both with the same amount and limit, in one pass.
    void (*applyBothShaperGains) (float* x, const float* attackFast, const float* attackSlow, const float* sustainFast,
                                  const float* sustainSlow, int n, float amount, float limit);

    // x[i] = x (1 - mix) + sat (drive x) outputLevel mix, with sat(v) = sign(v) (1 - e^-|v|).
    void (*saturate) (float* x, int n, float drive, float outputLevel, float mix);

    // out[i] = clip (((0 + low r0) + middle r1[i]) + high r2); r1 is one value for the block
    // when middleRamp is null.
    void (*sumAndClip) (float* out, const float* low, const float* middle, const float* high,
                        float r0, const float* middleRamp, float r1, float r2, int n, const ClipShape& shape);

    // One half-band FIR stage of the oversampler, the way up: for each i < n, out[2i] is the sum
    // over t < pairs, in that order and starting from 0, of (line[i + t] + line[i + span - t])
    // times taps[t], and out[2i + 1] is line[i + centre] times centreTap; both are doubled when
    // `doubled` is set (the next stage's input). line holds the history before the block's samples.
    void (*halfBandUp) (float* out, const float* line, int n, const float* taps, int pairs, int span,
                        int centre, float centreTap, bool doubled);

    // The same stage the way down: out[i] = (that sum over even[]) + odd[i] times centreTap.
    void (*halfBandDown) (float* out, const float* even, const float* odd, int n, const float* taps, int pairs,
                          int span, float centreTap);

    // The three-band split and the four peak followers on its middle band, sample by sample with
    // both channels side by side in one register, each lane doing the scalar arithmetic of JUCE's
    // LinkwitzRileyFilter (lowSplit and highSplit with both outputs, allPass as an all-pass) and
    // BallisticsFilter (peak). With one channel the second channel's state is left as it was.
    void (*splitAndFollow) (CrossoverState& lowSplit, CrossoverState& highSplit, CrossoverState& allPass,
                            const SplitBlock& block);

    // 10^x[i] and e^x[i] in place (for tests against the C library).
    void (*powerOfTen) (float* x, int n);
    void (*exponential) (float* x, int n);
};

// The kernels for this CPU, chosen once.
const Kernels& kernels() noexcept;

// Each build of the kernels; avx2() is null when the CPU lacks AVX2.
const Kernels& baseline() noexcept;
const Kernels* avx2() noexcept;

// The shapers' gain law for one sample, computed through the levels in dB.
float plainShaperGain (float fast, float slow, float amount, float limit, bool fastOverSlow) noexcept;

// The clip curve for one sample.
inline float clip (float x, const ClipShape& c) noexcept
{
    float y = x;

    if (x > c.positiveThreshold)
    {
        const float over = x - c.positiveThreshold;
        y = x > c.positiveKneeEnd ? c.positiveCeiling : x - c.positiveCurvature * (over * over);
    }

    if (y < c.negativeThreshold)
    {
        const float under = y - c.negativeThreshold;
        y = y < c.negativeKneeEnd ? c.negativeCeiling : y - c.negativeCurvature * (under * under);
    }

    return y;
}
} // namespace vectormaths
} // namespace korv
