#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace korv::offline
{
// A short drum loop made here (kick, snare, hi-hats at 120 BPM), the same on every run, so the
// demo needs no audio file. Peaks stay below full scale.
juce::AudioBuffer<float> makeDemoDrumLoop (double sampleRate, double seconds, int numChannels);
} // namespace korv::offline
