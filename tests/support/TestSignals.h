#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dravik::test
{
// A deterministic drum loop: pitched kick thumps and noisy snare hits four times a second with
// fast decays over a quiet bed, peaking at about `peak`. Channels after the first carry the
// snare hits 1 dB lower.
juce::AudioBuffer<float> makeDrumLoop (double sampleRate, double seconds, float peak, int numChannels = 2);
} // namespace dravik::test
