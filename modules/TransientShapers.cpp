#include "modules/TransientShapers.h"

#include <algorithm>
#include <cmath>

namespace korv
{
namespace
{
using Follower = juce::dsp::BallisticsFilter<float>;

void prepareDetectors (const juce::dsp::ProcessSpec& spec, juce::AudioBuffer<float>& buffer1,
                       juce::AudioBuffer<float>& buffer2, Follower& fast, Follower& slow, GainFader& mixRamp)
{
    buffer1.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    buffer2.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize);
    buffer1.clear();
    buffer2.clear();

    for (auto* follower : { &fast, &slow })
    {
        follower->prepare (spec);
        follower->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
    }

    mixRamp.prepare (spec.sampleRate);
}

// Detector buffer 1 gets the input, buffer 2 a copy of it; then each follower turns its buffer
// into an envelope in place.
void runDetectors (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& buffer1,
                   juce::AudioBuffer<float>& buffer2, Follower& fast, Follower& slow,
                   int numChannels, int numSamples) noexcept
{
    for (int ch = 0; ch < numChannels; ++ch)
    {
        buffer1.copyFrom (ch, 0, input, ch, 0, numSamples);
        buffer2.copyFrom (ch, 0, buffer1, ch, 0, numSamples);
    }

    juce::dsp::AudioBlock<float> block1 (buffer1.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    juce::dsp::AudioBlock<float> block2 (buffer2.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    fast.process (juce::dsp::ProcessContextReplacing<float> (block1));
    slow.process (juce::dsp::ProcessContextReplacing<float> (block2));
}

// Envelope level in dB, -100 for silence and anything quieter.
inline float levelDb (float envelope) noexcept
{
    return envelope > 0.0f ? std::max (20.0f * std::log10 (envelope), -100.0f) : -100.0f;
}

// The gain law both shapers share; fastOverSlow picks which envelope leads the ratio.
void applyGain (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& fastEnvelope,
                const juce::AudioBuffer<float>& slowEnvelope, float amount, bool fastOverSlow,
                GainFader& mixRamp, int numChannels, int numSamples) noexcept
{
    const float limit = 10.0f * std::abs (amount);

    for (int i = 0; i < numSamples; ++i)
    {
        const float w = mixRamp.next();

        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = work.getWritePointer (ch) + i;
            const float fastLevel = levelDb (fastEnvelope.getSample (ch, i));
            const float slowLevel = levelDb (slowEnvelope.getSample (ch, i));
            const float d = fastOverSlow ? fastLevel - slowLevel : slowLevel - fastLevel;
            const float ratio = d > -100.0f ? std::pow (10.0f, d / 20.0f) : 0.0f;
            const float c = std::min (ratio, limit);
            const float g = c * amount;
            const float gain = g > -100.0f ? std::pow (10.0f, g / 20.0f) : 0.0f;
            *x = (float) ((double) (*x * gain * w) + (double) *x * (1.0 - (double) w));
        }
    }
}
} // namespace

void AttackShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareDetectors (spec, detectorBuffer1, detectorBuffer2, fastFollower, slowFollower, mixRamp);
}

void AttackShaper::reset()
{
    fastFollower.reset();
    slowFollower.reset();
    mixRamp.reset();
}

void AttackShaper::process (juce::AudioBuffer<float>& work, int numChannels, int numSamples) noexcept
{
    fastFollower.setAttackTime (fastAttackMs);
    fastFollower.setReleaseTime (detectorTime);
    slowFollower.setAttackTime (detectorTime);
    slowFollower.setReleaseTime (detectorTime);

    runDetectors (work, detectorBuffer1, detectorBuffer2, fastFollower, slowFollower, numChannels, numSamples);
    applyGain (work, detectorBuffer1, detectorBuffer2, amount, true, mixRamp, numChannels, numSamples);
}

void SustainShaper::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareDetectors (spec, detectorBuffer1, detectorBuffer2, fastFollower, slowFollower, mixRamp);
}

void SustainShaper::reset()
{
    fastFollower.reset();
    slowFollower.reset();
    mixRamp.reset();
}

void SustainShaper::process (juce::AudioBuffer<float>& work, const juce::AudioBuffer<float>& detectorInput,
                             int numChannels, int numSamples) noexcept
{
    fastFollower.setAttackTime (attackTime);
    fastFollower.setReleaseTime (releaseTime * fastReleaseRatio);
    slowFollower.setAttackTime (attackTime);
    slowFollower.setReleaseTime (releaseTime);

    runDetectors (detectorInput, detectorBuffer1, detectorBuffer2, fastFollower, slowFollower, numChannels, numSamples);
    applyGain (work, detectorBuffer1, detectorBuffer2, amount, false, mixRamp, numChannels, numSamples);
}
} // namespace korv
