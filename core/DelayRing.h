#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace korv
{
// Delays audio in place by a whole number of samples, a chunk at a time. Built in prepare,
// never on the audio thread; process neither allocates nor locks.
class DelayRing
{
public:
    // Room for delays up to maxDelay with blocks up to maxBlock.
    void prepare (int numChannels, int maxDelay, int maxBlock);
    void clear();

    // A new delay starts from silence; an unchanged one keeps the history.
    void setDelay (int samples);
    int getDelay() const noexcept { return delay; }

    // Channels past the prepared count are left as they are.
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

private:
    juce::AudioBuffer<float> ring;
    int ringSize = 0;
    int maxDelay = 0;
    int delay = 0;
    int writeIndex = 0;
};
} // namespace korv
