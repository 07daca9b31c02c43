/*
 * Implements four-times oversampling as two cascaded half-band FIR stages each way, with designs
 * shared by all instances and buffers carved from one aligned allocation. initProcessing must run
 * first: until then storage is empty and both process calls do nothing. processSamplesUp writes
 * the four-times signal into each channel's output buffer and returns a block over it;
 * processSamplesDown reads that same buffer, so the caller changes the returned block in place.
 * Each stage keeps its history at the front of a linear buffer and shifts it after every block,
 * and a first-order all-pass rounds the latency to whole host samples.
 */
#include "modules/FourTimesOversampler.h"

#include "modules/VectorMaths.h"

#include <cmath>
#include <cstring>

namespace korv
{
namespace
{
// What juce::dsp::Oversampling gives stage n at maximum quality: transition width and stopband.
constexpr float upWidth (int stage) { return 0.10f * (stage == 0 ? 0.5f : 1.0f); }
constexpr float downWidth (int stage) { return 0.12f * (stage == 0 ? 0.5f : 1.0f); }
// Each later stage gets a 10 dB looser stopband: up -90 then -80 dB, down -75 then -65 dB; stage
// 0, the one fed at the host rate, also gets half the transition width.
constexpr float upStopband (int stage) { return -90.0f + 10.0f * (float) stage; }
constexpr float downStopband (int stage) { return -75.0f + 10.0f * (float) stage; }

// Designs with JUCE's equiripple half-band method and copies out the order + 1 taps, so nothing of
// the design object is kept.
std::vector<float> design (float transitionWidth, float stopbandDb)
{
    auto coefficients = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transitionWidth, stopbandDb);
    const auto* raw = coefficients->getRawCoefficients();
    return std::vector<float> (raw, raw + coefficients->getFilterOrder() + 1);
}

// Whole buffers start on a cache line.
constexpr size_t alignment = 16;
// Rounds a float count up to a multiple of 16 floats (64 bytes): 37 becomes 48, 48 stays 48.
size_t aligned (size_t floats) { return (floats + alignment - 1) / alignment * alignment; }

// After a block of `consumed` new samples written behind `history` samples, moves the newest
// `history` samples to the front, where the next block expects its history; memmove because the
// ranges overlap when consumed is smaller than history.
void keepHistory (float* line, int history, int consumed) noexcept
{
    std::memmove (line, line + consumed, sizeof (float) * (size_t) history);
}
} // namespace

// What both directions keep of a design: the taps of the symmetric pairs and the centre tap.
FourTimesOversampler::HalfBand FourTimesOversampler::makeHalfBand (std::vector<float> coefficients)
{
    HalfBand band;
    band.coefficients = std::move (coefficients);
    const int taps = (int) band.coefficients.size();
    const int half = taps / 2;

    band.span = (taps - 1) / 2;
    // For a 7-tap design: half 3, span 3, pair taps at indices 0 and 2, centre tap at index 3; the
    // taps at 4 and 6 equal those at 2 and 0 by the design's symmetry.
    for (int k = 0; k < half; k += 2)
        band.pairTaps.push_back (band.coefficients[(size_t) k]);
    band.pairs = (int) band.pairTaps.size();
    band.centreTap = band.coefficients[(size_t) half];
    return band;
}

FourTimesOversampler::HalfBand FourTimesOversampler::makeUp (float transitionWidth, float stopbandDb)
{
    auto band = makeHalfBand (design (transitionWidth, stopbandDb));
    const int taps = (int) band.coefficients.size();
    // With 7 taps: place half + 1 = 4 holds the input (7 - 1 - 4) / 2 = 1 sample back, so centre =
    // 3 - 1 = 2.
    const int half = taps / 2;

    // JUCE keeps the doubled inputs at the even places of a taps-long state, newest at taps - 1:
    // place k holds the input (taps - 1 - k) / 2 samples back. In a line with `span` samples of
    // history before the newest, that is line[i + span - (taps - 1 - k) / 2].
    band.centre = band.span - (taps - 1 - (half + 1)) / 2;
    return band;
}

FourTimesOversampler::HalfBand FourTimesOversampler::makeDown (float transitionWidth, float stopbandDb)
{
    // With 7 taps the odd delay is 7 / 2 / 2 + 1 = 2 samples, integer division at each step.
    auto band = makeHalfBand (design (transitionWidth, stopbandDb));
    // JUCE's circular buffer for the odd samples has half / 2 + 1 places: that many samples of delay.
    band.oddDelay = (int) band.coefficients.size() / 2 / 2 + 1;
    return band;
}

FourTimesOversampler::FourTimesOversampler()
{
    // The designs do not change: computed once for every instance.
    static const std::array<HalfBand, 4> designs { makeUp (upWidth (0), upStopband (0)), makeUp (upWidth (1), upStopband (1)),
                                                   makeDown (downWidth (0), downStopband (0)),
                                                   makeDown (downWidth (1), downStopband (1)) };
    // Each instance gets its own copies of the shared designs' vectors.
    up = { designs[0], designs[1] };
    down = { designs[2], designs[3] };

    // Latency and fractional delay as juce::dsp::Oversampling and its Thiran delay line compute them.
    float uncompensated = 0.0f;
    // order is the rate multiple of each stage, 2 then 4, so a stage's latency in its own samples
    // divides down to host samples.
    size_t order = 1;
    for (int stage = 0; stage < 2; ++stage)
    {
        order *= 2;
        const auto stageLatency = (float) (up[(size_t) stage].coefficients.size() - 1 + down[(size_t) stage].coefficients.size() - 1) * 0.5f;
        uncompensated += stageLatency / (float) order;
    }

    // The all-pass tops the latency up to a whole number: 59.5 gives 1 - 0.5 = 0.5, below 0.618,
    // so 1.5 and a latency of 61; a whole-number latency gives exactly 1, turned into 0 so no
    // all-pass runs.
    float fractionalDelay = 1.0f - (uncompensated - std::floor (uncompensated));
    if (fractionalDelay == 1.0f)
        fractionalDelay = 0.0f;
    else if (fractionalDelay < 0.618f)
        fractionalDelay += 1.0f;

    latency = uncompensated + fractionalDelay;
    useAllPass = fractionalDelay > 0.0f;

    // Splits the delay into whole samples and a fraction kept at or above 0.618: 1.5 is whole 1,
    // fraction 0.5, moved to fraction 1.5, whole 0.
    int whole = (int) std::floor (fractionalDelay);
    float fraction = fractionalDelay - (float) whole;
    if (fraction < 0.618f && whole >= 1)
    {
        fraction += 1.0f;
        --whole;
    }
    // The delay always comes out as a fraction between 0.618 and 1.618 with no whole samples.
    jassert (whole == 0);
    // Thiran first-order coefficient: fraction 1.5 gives (1 - 1.5) / (1 + 1.5) = -0.2.
    allPassAlpha = (1.0f - fraction) / (1.0f + fraction);
}

const std::vector<float>& FourTimesOversampler::getCoefficients (int stage, bool upwards) const noexcept
{
    // Stages outside 0 and 1 are clamped, so stage 5 returns stage 1's taps.
    return (upwards ? up : down)[(size_t) juce::jlimit (0, 1, stage)].coefficients;
}

void FourTimesOversampler::initProcessing (size_t maximumSamples)
{
    // A zero request still sizes for one sample, so storage is never empty after this call.
    maximumBlock = std::max (1, (int) maximumSamples);
    const auto b = (size_t) maximumBlock;

    // Sizes in the order the Channel pointers are assigned below: each input line holds its
    // history or delay plus a block at its rate (b, 2b or 4b), each rounded up to 16 floats.
    const std::array<size_t, 8> sizes { aligned ((size_t) up[0].span + b), aligned ((size_t) up[1].span + 2 * b), aligned (4 * b),
                                        aligned ((size_t) down[1].span + 2 * b), aligned ((size_t) down[1].oddDelay + 2 * b),
                                        aligned (2 * b), aligned ((size_t) down[0].span + b), aligned ((size_t) down[0].oddDelay + b) };
    size_t perChannel = 0;
    for (auto size : sizes)
        perChannel += size;

    // Cleared here, so every page is touched before the first block.
    storage.assign (perChannel * maxChannels + alignment, 0.0f);

    // The extra `alignment` floats leave room to step base to a 64-byte boundary; a float-aligned
    // start needs at most 15 steps.
    auto* base = storage.data();
    while (reinterpret_cast<uintptr_t> (base) % (alignment * sizeof (float)) != 0)
        ++base;

    // Hands out consecutive slices, channel 0's eight buffers then channel 1's; every size being a
    // multiple of 16 floats, each slice also starts on a 64-byte boundary.
    for (auto& channel : channels)
    {
        float** parts[] { &channel.line0, &channel.line1, &channel.output, &channel.even1,
                          &channel.odd1, &channel.middle, &channel.even0, &channel.odd0 };
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            *parts[i] = base;
            base += sizes[i];
        }
    }

    for (size_t ch = 0; ch < maxChannels; ++ch)
        outputPointers[ch] = channels[ch].output;

    // Also zeroes the all-pass state and the last-up counts.
    reset();
}

void FourTimesOversampler::reset() noexcept
{
    std::fill (storage.begin(), storage.end(), 0.0f);

    for (auto& channel : channels)
    {
        channel.allPassIn = 0.0f;
        channel.allPassOut = 0.0f;
    }

    lastUpChannels = 0;
    lastUpSamples = 0;
}

juce::dsp::AudioBlock<float> FourTimesOversampler::processSamplesUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    // Extra channels and samples past the prepared length are dropped: a 3-channel, 600-sample
    // block after initProcessing (512) upsamples 2 channels of 512.
    const int numChannels = std::min ((int) input.getNumChannels(), maxChannels);
    const int n = std::min ((int) input.getNumSamples(), maximumBlock);

    if (storage.empty() || numChannels <= 0 || n <= 0)
        return {};

    const auto& first = up[0];
    const auto& second = up[1];

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& channel = channels[(size_t) ch];
        const float* in = input.getChannelPointer ((size_t) ch);

        // New samples go after the kept history; doubling them makes up for the gain lost by
        // interleaving zeros, as JUCE does.
        float* line0 = channel.line0 + first.span;
        for (int i = 0; i < n; ++i)
            line0[i] = 2.0f * in[i];

        // Stage 0 writes its 2n outputs right after stage 1's history, so stage 1 reads history
        // and new samples as one run.
        maths->halfBandUp (channel.line1 + second.span, channel.line0, n, first.pairTaps.data(), first.pairs,
                          first.span, first.centre, first.centreTap, true);
        maths->halfBandUp (channel.output, channel.line1, 2 * n, second.pairTaps.data(), second.pairs,
                          second.span, second.centre, second.centreTap, false);

        // History is shifted only after both stages have read their lines.
        keepHistory (channel.line0, first.span, n);
        keepHistory (channel.line1, second.span, 2 * n);
    }

    lastUpChannels = numChannels;
    lastUpSamples = n;
    return juce::dsp::AudioBlock<float> (outputPointers.data(), (size_t) numChannels, (size_t) (factor * n));
}

void FourTimesOversampler::processSamplesDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    // n counts host samples; the 4n four-times samples per channel come from the channel's own
    // output buffer, not from this block.
    const int numChannels = std::min ((int) output.getNumChannels(), maxChannels);
    const int n = std::min ((int) output.getNumSamples(), maximumBlock);

    if (storage.empty() || numChannels <= 0 || n <= 0)
        return;

    const auto& first = down[0];
    const auto& second = down[1];

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& channel = channels[(size_t) ch];

        // The 4n samples are dealt into 2n even and 2n odd, each written after its kept history or
        // delay.
        float* even1 = channel.even1 + second.span;
        float* odd1 = channel.odd1 + second.oddDelay;
        for (int i = 0; i < 2 * n; ++i)
        {
            even1[i] = channel.output[2 * i];
            odd1[i] = channel.output[2 * i + 1];
        }

        // Produces the 2n twice-rate samples that stage 0 splits the same way.
        maths->halfBandDown (channel.middle, channel.even1, channel.odd1, 2 * n, second.pairTaps.data(), second.pairs,
                            second.span, second.centreTap);

        float* even0 = channel.even0 + first.span;
        float* odd0 = channel.odd0 + first.oddDelay;
        for (int i = 0; i < n; ++i)
        {
            even0[i] = channel.middle[2 * i];
            odd0[i] = channel.middle[2 * i + 1];
        }

        float* out = output.getChannelPointer ((size_t) ch);
        maths->halfBandDown (out, channel.even0, channel.odd0, n, first.pairTaps.data(), first.pairs, first.span,
                            first.centreTap);

        keepHistory (channel.even1, second.span, 2 * n);
        // The odd lines keep oddDelay samples rather than span.
        keepHistory (channel.odd1, second.oddDelay, 2 * n);
        keepHistory (channel.even0, first.span, n);
        keepHistory (channel.odd0, first.oddDelay, n);

        if (useAllPass)
        {
            // y = x[n - 1] + alpha (x[n] - y[n - 1]), in JUCE's order.
            float previousIn = channel.allPassIn, previousOut = channel.allPassOut;
            // previousIn and previousOut carry across blocks through the channel fields, so
            // splitting a block in two gives the same output.
            for (int i = 0; i < n; ++i)
            {
                const float x = out[i];
                previousOut = previousIn + allPassAlpha * (x - previousOut);
                previousIn = x;
                out[i] = previousOut;
            }
            channel.allPassIn = previousIn;
            channel.allPassOut = previousOut;
        }
    }
}
} // namespace korv
