/*
 * A test copy of the Dravik module. Each render call cuts the host block into parts no longer than
 * the prepared block or the scratch space, and each part is upsampled and split into low, middle
 * and high bands. The middle band feeds the attack and sustain envelope followers, then gets the
 * two shapers' gains and saturation. The bands are then summed through per-band gain ramps, soft
 * clipped and downsampled back into the host buffer. Band scratch storage comes from RenderInfo,
 * whose numSamples holds the oversampled length during a part and is restored to the host count at
 * the end.
 */
#include "LandedDravik.h"

#include "modules/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace dravik::test::landed
{
namespace
{
// Indices into RenderInfo's scratchBuffers and into bandRamps.
enum Band { lowBand = 0, middleBand = 1, highBand = 2 };
}

//==============================================================================
void BandSplitter::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Every filter gets the same spec, and the snap counter restarts so the flush falls every
    // snapInterval samples from here.
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->prepare (spec);
    samplesSinceSnap = 0;
}

void BandSplitter::reset()
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->reset();
    samplesSinceSnap = 0;
}

void BandSplitter::updateFilters() noexcept
{
    // filter0 is set to the low crossover and filter1 to the high one; filter2 is set to allpass
    // type each time and placed at the high crossover.
    filter0.setCutoffFrequency (crossovers[0]);
    filter1.setCutoffFrequency (crossovers[1]);
    filter2.setType (juce::dsp::LinkwitzRileyFilterType::allpass);
    filter2.setCutoffFrequency (crossovers[1]);
}

void BandSplitter::snapToZero() noexcept
{
    for (auto* filter : { &filter0, &filter1, &filter2 })
        filter->snapToZero();
}

//==============================================================================
void EnvelopeShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The two buffers take the fast and slow follower outputs per channel and sample; they are
    // sized to the spec's maximum block, which LandedModule passes as the oversampled block.
    detectorBuffer1.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    detectorBuffer2.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    detectorBuffer1.clear();
    detectorBuffer2.clear();

    for (auto* follower : { &fastFollower, &slowFollower })
    {
        follower->prepare (spec);
        // Both followers track peak level.
        follower->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    }

    mixRamp.prepare (spec.sampleRate);
}

void EnvelopeShaper::reset()
{
    fastFollower.reset();
    slowFollower.reset();
    mixRamp.reset();
}

void EnvelopeShaper::beginDetection() noexcept
{
    // Points each channel's envelope pointers at the detector buffers' storage, up to maxChannels;
    // renderPart calls this for every part before detection fills them.
    const int channels = std::min (detectorBuffer1.getNumChannels(), maxChannels);
    for (int ch = 0; ch < channels; ++ch)
    {
        fastEnvelope[(size_t) ch] = detectorBuffer1.getWritePointer (ch);
        slowEnvelope[(size_t) ch] = detectorBuffer2.getWritePointer (ch);
    }
}

void EnvelopeShaper::snapToZero() noexcept
{
    fastFollower.snapToZero();
    slowFollower.snapToZero();
}

void EnvelopeShaper::applyGain (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    // Ten times the amount's size: 15 at Rozaz 0 or 1 and 0 at Rozaz 0.5.
    const float limit = 10.0f * std::abs (amount);

    float w = 0.0f;
    // The vector kernel is used only when takeSteadyValue gives w = 1 for the block. Otherwise,
    // while the ramp is still, w blends wet and dry; while it moves, the blend weight is taken per
    // sample.
    if (mixRamp.takeSteadyValue (numSamples, w) && w == 1.0f)
    {
        const auto& maths = korv::vectormaths::kernels();
        for (int ch = 0; ch < numChannels; ++ch)
            maths.applyShaperGain (work.getWritePointer (ch), detectorBuffer1.getReadPointer (ch),
                                   detectorBuffer2.getReadPointer (ch), numSamples, amount, limit, fastOverSlow);
        return;
    }

    if (! mixRamp.isRamping())
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch);
            const float* fast = detectorBuffer1.getReadPointer (ch);
            const float* slow = detectorBuffer2.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const float gain = korv::vectormaths::plainShaperGain (fast[i], slow[i], amount, limit, fastOverSlow);
                // The wet product is formed in float and the dry term in double before rounding
                // back. With w = 0.5 and gain 2, an input of 1 gives 1 + 0.5 = 1.5.
                x[i] = (float) ((double) (x[i] * gain * w) + (double) x[i] * (1.0 - (double) w));
            }
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // The ramp steps once per sample index and is shared by all channels, so samples are the
        // outer loop and channels the inner.
        const float ramp = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch) + i;
            const float gain = korv::vectormaths::plainShaperGain (detectorBuffer1.getSample (ch, i), detectorBuffer2.getSample (ch, i),
                                                                   amount, limit, fastOverSlow);
            *x = (float) ((double) (*x * gain * ramp) + (double) *x * (1.0 - (double) ramp));
        }
    }
}

// Applies attack then sustain, either in one fused kernel pass or by calling each shaper's
// applyGain in that same order.
void applyShaperGains (AttackShaper& attack, SustainShaper& sustain, juce::AudioBuffer<float>& work,
                       int numChannels, int numSamples) noexcept
{
    float attackMix = 0.0f, sustainMix = 0.0f;
    // Short-circuiting means takeSteadyValue runs only when neither ramp moves, and sustain's only
    // after attack's returns true. The fused pass also needs equal amounts and both mixes at
    // exactly 1.
    if (attack.amount == sustain.amount && ! attack.mixRamp.isRamping() && ! sustain.mixRamp.isRamping()
        && attack.mixRamp.takeSteadyValue (numSamples, attackMix) && sustain.mixRamp.takeSteadyValue (numSamples, sustainMix)
        && attackMix == 1.0f && sustainMix == 1.0f)
    {
        const auto& maths = korv::vectormaths::kernels();
        // One limit, taken from attack.amount, serves both shapers, since the amounts were checked
        // equal.
        const float limit = 10.0f * std::abs (attack.amount);

        for (int ch = 0; ch < numChannels; ++ch)
            maths.applyBothShaperGains (work.getWritePointer (ch),
                                        attack.detectorBuffer1.getReadPointer (ch), attack.detectorBuffer2.getReadPointer (ch),
                                        sustain.detectorBuffer1.getReadPointer (ch), sustain.detectorBuffer2.getReadPointer (ch),
                                        numSamples, attack.amount, limit);
        return;
    }

    attack.applyGain (work, numChannels, numSamples);
    sustain.applyGain (work, numChannels, numSamples);
}

void AttackShaper::setFollowerTimes() noexcept
{
    // Fast follower: 2 ms attack and detectorTime release; the slow follower uses detectorTime
    // both ways, 80 ms as updateControls sets it.
    fastFollower.setAttackTime (2.0f);
    fastFollower.setReleaseTime (detectorTime);
    slowFollower.setAttackTime (detectorTime);
    slowFollower.setReleaseTime (detectorTime);
}

void SustainShaper::setFollowerTimes() noexcept
{
    // Both followers share attackTime. The fast one releases at releaseTime times
    // fastReleaseRatio: 1000 × 0.75 = 750 ms with updateControls' values.
    fastFollower.setAttackTime (attackTime);
    fastFollower.setReleaseTime (releaseTime * fastReleaseRatio);
    slowFollower.setAttackTime (attackTime);
    slowFollower.setReleaseTime (releaseTime);
}

//==============================================================================
void LandedModule::prepare (korv::RenderSpec& spec)
{
    // Channels are clamped to 1..maxChannels and the block size to at least 1.
    preparedChannels = juce::jlimit (1, maxChannels, spec.numChannels);
    preparedBlockSize = std::max (1, spec.maximumBlockSize);

    // The oversampler is sized for host-rate blocks, while the inner processors below get the
    // oversampled rate and block.
    oversampler.initProcessing ((size_t) preparedBlockSize);

    const double oversampledRate = spec.sampleRate * oversamplingFactor;
    const int oversampledBlock = preparedBlockSize * oversamplingFactor;

    // Holds one oversampled block of middle-band ramp values for sumBandsAndClip's kernel path.
    rampValues.setSize (1, oversampledBlock);
    rampValues.clear();

    const juce::dsp::ProcessSpec inner { oversampledRate, (juce::uint32) oversampledBlock, (juce::uint32) preparedChannels };
    bandSplitter.prepare (inner);
    attackShaper.prepare (inner);
    sustainShaper.prepare (inner);

    saturator.prepare (oversampledRate);
    clipper.prepare (oversampledRate);

    for (auto& ramp : bandRamps)
    {
        ramp.prepare (oversampledRate);
        // Every band ramp aims at unity; updateControls later moves only the middle band's target.
        ramp.setTarget (1.0f);
    }
}

void LandedModule::reset()
{
    oversampler.reset();
    bandSplitter.reset();
    attackShaper.reset();
    sustainShaper.reset();
    saturator.reset();
    clipper.reset();

    for (auto& ramp : bandRamps)
    {
        ramp.reset();
        ramp.setTarget (1.0f);
    }
}

void LandedModule::updateControls (float rozaz) noexcept
{
    // The crossovers are fixed at 40 Hz and 20 kHz and rewritten on every call.
    bandSplitter.crossovers[0] = 40.0f;
    bandSplitter.crossovers[1] = 20000.0f;

    // Maps Rozaz 0..1 to -1..1; both shapers get 1.5 times it.
    const float bipolar = rozaz + rozaz - 1.0f;

    attackShaper.amount = 1.5f * bipolar;
    attackShaper.detectorTime = 80.0f;
    attackShaper.mixRamp.setTarget (1.0f);

    sustainShaper.amount = 1.5f * bipolar;
    sustainShaper.releaseTime = 1000.0f;
    sustainShaper.fastReleaseRatio = 0.75f;
    sustainShaper.mixRamp.setTarget (1.0f);

    // Only a positive bipolar value lowers the middle band, by 1.2 dB per unit: Rozaz 1 gives -1.2
    // dB, a gain of 10^(-0.06) ≈ 0.871, and Rozaz 0.5 or below gives a gain of 1.
    const float compensation = bipolar > 0.0f ? -1.2f * bipolar : 0.0f;
    bandRamps[middleBand].setTarget (compensation > -100.0f ? std::pow (10.0f, compensation / 20.0f) : 0.0f);

    saturator.updateSettings();
    clipper.updateSettings();
}

void LandedModule::render (juce::AudioBuffer<float>& buffer, korv::RenderInfo& info, float rozaz)
{
    // With no prepared block size, the buffer is left as it came.
    if (preparedBlockSize == 0)
        return;

    const int hostSamples = info.numSamples;
    // Limited by the buffer, the prepared count, maxChannels and the first scratch buffer.
    const int numChannels = std::min ({ buffer.getNumChannels(), preparedChannels, maxChannels,
                                        info.scratchBuffers[0].getNumChannels() });
    const int available = std::min (hostSamples, buffer.getNumSamples());

    // Scratch capacity in host samples: each band buffer's length divided by the oversampling
    // factor, capped at maxSamplesPerBlock.
    int scratchSamples = maxSamplesPerBlock;
    for (int band = lowBand; band <= highBand; ++band)
        scratchSamples = std::min (scratchSamples, info.scratchBuffers[(size_t) band].getNumSamples() / oversamplingFactor);

    // For example, a prepared size of 512 with scratch room for 256 host samples gives parts of
    // 256, so a 600-sample block runs as 256, 256 and 88.
    const int partLength = std::min (preparedBlockSize, scratchSamples);

    if (available <= 0 || partLength <= 0)
        return;

    updateControls (rozaz);

    for (int start = 0; start < available; start += partLength)
        renderPart (buffer, start, std::min (partLength, available - start), numChannels, info);

    // renderPart left info.numSamples at the oversampled count; the host count is put back.
    info.numSamples = hostSamples;
}

// A fixed channel count lets the pointer arrays be sized at compile time. The snap counter steps
// once per sample frame, not per channel, and every snapInterval frames it flushes the filters and
// both shapers' followers.
template <int numChannels>
void LandedModule::splitAndDetect (const juce::dsp::AudioBlock<float>& input, korv::RenderInfo& info, int numSamples) noexcept
{
    std::array<const float*, (size_t) numChannels> in;
    std::array<float*, (size_t) numChannels> low, middle, high;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        in[(size_t) ch] = input.getChannelPointer ((size_t) ch);
        low[(size_t) ch] = info.scratchBuffers[lowBand].getWritePointer (ch);
        middle[(size_t) ch] = info.scratchBuffers[middleBand].getWritePointer (ch);
        high[(size_t) ch] = info.scratchBuffers[highBand].getWritePointer (ch);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float lowOut = 0.0f, middleOut = 0.0f, highOut = 0.0f;
            bandSplitter.splitSample (ch, in[(size_t) ch][i], lowOut, middleOut, highOut);
            low[(size_t) ch][i] = lowOut;
            middle[(size_t) ch][i] = middleOut;
            high[(size_t) ch][i] = highOut;
            attackShaper.detect (ch, i, middleOut);
            sustainShaper.detect (ch, i, middleOut);
        }

        if (++bandSplitter.samplesSinceSnap >= BandSplitter::snapInterval)
        {
            bandSplitter.samplesSinceSnap = 0;
            bandSplitter.snapToZero();
            attackShaper.snapToZero();
            sustainShaper.snapToZero();
        }
    }
}

void LandedModule::renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                               int numChannels, korv::RenderInfo& info) noexcept
{
    // A view onto this part of the host buffer, not a copy, so downsampling at the end writes the
    // result back into place.
    juce::dsp::AudioBlock<float> hostBlock (buffer.getArrayOfWritePointers(), (size_t) numChannels,
                                            (size_t) startSample, (size_t) numSamples);

    // The upsampled block holds numSamples times the oversampling factor, and info.numSamples is
    // set to that length for the rest of the part.
    auto upsampled = oversampler.processSamplesUp (hostBlock);
    const int n = numSamples * oversamplingFactor;
    info.numSamples = n;

    auto& middle = info.scratchBuffers[middleBand];

    // Cutoffs and follower times are refreshed each part, and beginDetection runs before
    // splitAndDetect fills the detector buffers.
    bandSplitter.updateFilters();
    attackShaper.setFollowerTimes();
    sustainShaper.setFollowerTimes();
    attackShaper.beginDetection();
    sustainShaper.beginDetection();

    // Stereo and mono each get their own instantiation.
    if (numChannels == 2)
        splitAndDetect<2> (upsampled, info, n);
    else if (numChannels == 1)
        splitAndDetect<1> (upsampled, info, n);

    // Shaping and saturation change only the middle band, in place in its scratch buffer; low and
    // high go to the sum untouched.
    applyShaperGains (attackShaper, sustainShaper, middle, numChannels, n);
    saturator.process (middle, numChannels, n);

    // The sum is written into the upsampled block, which processSamplesDown then brings back to
    // the host rate.
    sumBandsAndClip (upsampled, info.scratchBuffers[lowBand], middle, info.scratchBuffers[highBand], numChannels, n);

    oversampler.processSamplesDown (hostBlock);
}

void LandedModule::sumBandsAndClip (juce::dsp::AudioBlock<float>& out, const juce::AudioBuffer<float>& low,
                                    const juce::AudioBuffer<float>& middle, const juce::AudioBuffer<float>& high,
                                    int numChannels, int n) noexcept
{
    // The kernel path needs the low, high and clip-mix ramps still and the clip mix at exactly 1.
    // The middle ramp may be moving, and then its values are precomputed into rampValues.
    float r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, s = 0.0f;
    if (! bandRamps[lowBand].isRamping() && ! bandRamps[highBand].isRamping() && ! clipper.mixRamp.isRamping()
        && bandRamps[lowBand].takeSteadyValue (n, r0) && bandRamps[highBand].takeSteadyValue (n, r2)
        && clipper.mixRamp.takeSteadyValue (n, s) && s == 1.0f)
    {
        const float* middleRamp = nullptr;
        // The moving middle ramp is stepped once per sample and its values are shared by all
        // channels, so it advances n steps whatever the channel count.
        if (! bandRamps[middleBand].takeSteadyValue (n, r1))
        {
            float* values = rampValues.getWritePointer (0);
            for (int i = 0; i < n; ++i)
                values[i] = bandRamps[middleBand].next();
            middleRamp = values;
        }

        const auto shape = clipper.shape();
        const auto& maths = korv::vectormaths::kernels();
        for (int ch = 0; ch < numChannels; ++ch)
            maths.sumAndClip (out.getChannelPointer ((size_t) ch), low.getReadPointer (ch), middle.getReadPointer (ch),
                              high.getReadPointer (ch), r0, middleRamp, r1, r2, n, shape);
        return;
    }

    // Fallback: the output is cleared, then each band is added in turn, scaled by its own ramp
    // stepped once per sample, and the sum is clipped.
    std::array<float*, maxChannels> channels {};
    for (int ch = 0; ch < numChannels; ++ch)
    {
        channels[(size_t) ch] = out.getChannelPointer ((size_t) ch);
        juce::FloatVectorOperations::clear (channels[(size_t) ch], n);
    }

    const std::array<const juce::AudioBuffer<float>*, 3> bands { &low, &middle, &high };

    for (int band = 0; band < bandCount; ++band)
    {
        auto& ramp = bandRamps[(size_t) band];
        for (int i = 0; i < n; ++i)
        {
            const float r = ramp.next();
            for (int ch = 0; ch < numChannels; ++ch)
                channels[(size_t) ch][i] += bands[(size_t) band]->getSample (ch, i) * r;
        }
    }

    // The buffer wraps the output channel pointers without copying, so the clipper writes straight
    // into the upsampled block.
    juce::AudioBuffer<float> work (channels.data(), numChannels, n);
    clipper.process (work, numChannels, n);
}
} // namespace dravik::test::landed
