/*
 * Computes a fast and a slow peak envelope per channel and scales the signal by a gain derived
 * from them: AttackShaper detects on the signal it shapes, SustainShaper on a separate detector
 * input. detectAndApply runs detection over the whole block into two per-channel buffers, snapping
 * tiny envelope values to zero every snapInterval samples, then applyGain reads those buffers.
 * Follower times are reapplied at the start of every process call, and prepare must run first to
 * size the buffers. applyShaperGains runs both shapers' gains in one kernel pass when their
 * amounts match and both mixes stand at 1.
 */
#include "modules/TransientShapers.h"

#include "modules/VectorMaths.h"

#include <algorithm>
#include <cmath>

namespace korv
{
void PeakFollower::prepare (double sampleRate) noexcept
{
    // A time in ms gives exp(-2π·1000 / (fs·ms)): at 192000 Hz and 10 ms, about 0.99673.
    expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / sampleRate;
    // Coefficients depend on the rate, so both are recomputed from the stored times once expFactor
    // changes.
    setAttackTime (attackTime);
    setReleaseTime (releaseTime);
    reset();
}

void PeakFollower::reset() noexcept
{
    state.envelope[0] = state.envelope[1] = 0.0f;
}

float PeakFollower::coefficientFor (float milliseconds) const noexcept
{
    // Times under a microsecond give coefficient 0 instead of dividing by a near-zero time.
    return milliseconds < 1.0e-3f ? 0.0f : (float) std::exp (expFactor / milliseconds);
}

void PeakFollower::setAttackTime (float milliseconds) noexcept
{
    attackTime = milliseconds;
    state.attack = coefficientFor (milliseconds);
}

void PeakFollower::setReleaseTime (float milliseconds) noexcept
{
    releaseTime = milliseconds;
    state.release = coefficientFor (milliseconds);
}

void PeakFollower::snapToZero() noexcept
{
    // The negated test also zeroes NaN, since both comparisons are false for it.
    for (auto& y : state.envelope)
        if (! (y < -1.0e-8f || y > 1.0e-8f))
            y = 0.0f;
}

void EnvelopeShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Detection writes one value per sample into these, so no block may exceed maximumBlockSize.
    detectorBuffer1.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    detectorBuffer2.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    detectorBuffer1.clear();
    detectorBuffer2.clear();

    for (auto* follower : { &fastFollower, &slowFollower })
        follower->prepare (spec.sampleRate);

    mixRamp.prepare (spec.sampleRate);
    samplesSinceSnap = 0;
}

void EnvelopeShaper::reset()
{
    fastFollower.reset();
    slowFollower.reset();
    mixRamp.reset();
    samplesSinceSnap = 0;
}

void EnvelopeShaper::beginDetection() noexcept
{
    const int channels = std::min (detectorBuffer1.getNumChannels(), maxChannels);

    for (int ch = 0; ch < channels; ++ch)
    {
        fastEnvelope[(size_t) ch] = detectorBuffer1.getWritePointer (ch);
        slowEnvelope[(size_t) ch] = detectorBuffer2.getWritePointer (ch);
    }
}

void EnvelopeShaper::snapToZero() noexcept
{
    // Sample-by-sample use skips the zeroing that JUCE's block processing does after every
    // block; here it happens at fixed sample counts instead, whatever the block sizes.
    fastFollower.snapToZero();
    slowFollower.snapToZero();
}

void EnvelopeShaper::detectAndApply (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                                     int numChannels, int numSamples) noexcept
{
    // Limits channels to what both the detector buffers and the envelope pointer arrays hold.
    numChannels = std::min ({ numChannels, detectorBuffer1.getNumChannels(), maxChannels });
    beginDetection();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            detect (ch, i, detectorInput.getSample (ch, i));

        // samplesSinceSnap survives between calls, so a snap that falls due mid-block happens
        // mid-block.
        if (++samplesSinceSnap >= snapInterval)
        {
            samplesSinceSnap = 0;
            snapToZero();
        }
    }

    // The gain is applied only after the whole block is detected, so work may be the detector
    // input itself, as for AttackShaper.
    applyGain (work, numChannels, numSamples);
}

void EnvelopeShaper::applyGain (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    // limit = 10 × |amount|: amount -0.3 gives 3.
    const float limit = 10.0f * std::abs (amount);

    // The mix ramp stands at 1 in practice: then each sample is just x * gain, since
    // x * gain * 1 + x * (1 - 1) in double precision gives back x * gain.
    float w = 0.0f;
    if (mixRamp.takeSteadyValue (numSamples, w) && w == 1.0f)
    {
        const auto& maths = vectormaths::kernels();
        for (int ch = 0; ch < numChannels; ++ch)
            maths.applyShaperGain (work.getWritePointer (ch), detectorBuffer1.getReadPointer (ch),
                                   detectorBuffer2.getReadPointer (ch), numSamples, amount, limit, fastOverSlow);
        return;
    }

    if (! mixRamp.isRamping())
    {
        // Steady at another value: one ramp value for the whole block.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch);
            const float* fast = detectorBuffer1.getReadPointer (ch);
            const float* slow = detectorBuffer2.getReadPointer (ch);

            for (int i = 0; i < numSamples; ++i)
            {
                const float gain = vectormaths::plainShaperGain (fast[i], slow[i], amount, limit, fastOverSlow);
                x[i] = (float) ((double) (x[i] * gain * w) + (double) x[i] * (1.0 - (double) w));
            }
        }
        return;
    }

    // Ramping: one ramp value per sample index, shared by all channels.
    for (int i = 0; i < numSamples; ++i)
    {
        const float ramp = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch) + i;
            const float gain = vectormaths::plainShaperGain (detectorBuffer1.getSample (ch, i), detectorBuffer2.getSample (ch, i),
                                                             amount, limit, fastOverSlow);
            *x = (float) ((double) (*x * gain * ramp) + (double) *x * (1.0 - (double) ramp));
        }
    }
}

void applyShaperGains (AttackShaper& attack, SustainShaper& sustain, juce::AudioBuffer<float>& work,
                       int numChannels, int numSamples) noexcept
{
    float attackMix = 0.0f, sustainMix = 0.0f;
    // The combined kernel takes a single amount and limit, so both shapers must share one amount
    // and stand at mix 1.
    if (attack.amount == sustain.amount && ! attack.mixRamp.isRamping() && ! sustain.mixRamp.isRamping()
        && attack.mixRamp.takeSteadyValue (numSamples, attackMix) && sustain.mixRamp.takeSteadyValue (numSamples, sustainMix)
        && attackMix == 1.0f && sustainMix == 1.0f)
    {
        const auto& maths = vectormaths::kernels();
        const float limit = 10.0f * std::abs (attack.amount);

        for (int ch = 0; ch < numChannels; ++ch)
            maths.applyBothShaperGains (work.getWritePointer (ch),
                                        attack.detectorBuffer1.getReadPointer (ch), attack.detectorBuffer2.getReadPointer (ch),
                                        sustain.detectorBuffer1.getReadPointer (ch), sustain.detectorBuffer2.getReadPointer (ch),
                                        numSamples, attack.amount, limit);
        return;
    }

    // Steady ramps already advanced above give the same values again.
    attack.applyGain (work, numChannels, numSamples);
    sustain.applyGain (work, numChannels, numSamples);
}

void AttackShaper::setFollowerTimes() noexcept
{
    // The fast follower attacks over fastAttackMs and both followers release over detectorTime;
    // the slow one also attacks over detectorTime.
    fastFollower.setAttackTime (fastAttackMs);
    fastFollower.setReleaseTime (detectorTime);
    slowFollower.setAttackTime (detectorTime);
    slowFollower.setReleaseTime (detectorTime);
}

void AttackShaper::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    // Reapplied every block, so a changed time takes effect at the next block; the shaped signal
    // is also the detector input.
    setFollowerTimes();
    detectAndApply (work, work, numChannels, numSamples);
}

void SustainShaper::setFollowerTimes() noexcept
{
    fastFollower.setAttackTime (attackTime);
    // The fast follower releases over fastReleaseRatio times the release time; both followers
    // share the attack time.
    fastFollower.setReleaseTime (releaseTime * fastReleaseRatio);
    slowFollower.setAttackTime (attackTime);
    slowFollower.setReleaseTime (releaseTime);
}

void SustainShaper::process (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                             int numChannels, int numSamples) noexcept
{
    // Detection reads detectorInput while the gain is applied to work.
    setFollowerTimes();
    detectAndApply (work, detectorInput, numChannels, numSamples);
}
} // namespace korv
