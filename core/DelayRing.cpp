/*
 * Delays audio in place through a power-of-two ring: each chunk is copied into the ring at
 * writeIndex, then overwritten with the samples written delay positions earlier, both copies
 * wrapping at the ring's end.
 */
#include "core/DelayRing.h"

namespace korv
{
void DelayRing::prepare (int numChannels, int maxDelaySamples, int maxBlock)
{
    maxDelay = juce::jmax (0, maxDelaySamples);
    // At least a block past the delay, so one chunk usually covers a whole block.
    ringSize = (int) juce::nextPowerOfTwo (maxDelay + juce::jmax (1, maxBlock));
    ring.setSize (juce::jmax (1, numChannels), ringSize);
    clear();
}

void DelayRing::clear()
{
    ring.clear();
    writeIndex = 0;
}

void DelayRing::setDelay (int samples)
{
    const int d = juce::jlimit (0, maxDelay, samples);

    if (d != delay)
    {
        delay = d;
        clear();
    }
}

void DelayRing::process (float* const* channels, int numChannels, int n) noexcept
{
    // A ring size of zero means prepare has not run; a zero delay leaves the audio as it is.
    if (ringSize == 0 || delay == 0)
        return;

    const int mask = ringSize - 1;
    const int ringChannels = juce::jmin (numChannels, ring.getNumChannels());
    // Chunks no longer than ringSize - delay: a chunk's writes never overwrite what it still has to read.
    const int chunk = ringSize - delay;

    for (int done = 0; done < n;)
    {
        const int m = juce::jmin (chunk, n - done);
        // The mask also wraps a negative difference: writeIndex 10 with delay 30 in a ring of 1024
        // gives readIndex 1004.
        const int readIndex = (writeIndex - delay) & mask;

        for (int ch = 0; ch < ringChannels; ++ch)
        {
            auto* r = ring.getWritePointer (ch);
            auto* audio = channels[ch] + done;

            const int firstWrite = juce::jmin (m, ringSize - writeIndex);
            juce::FloatVectorOperations::copy (r + writeIndex, audio, firstWrite);
            juce::FloatVectorOperations::copy (r, audio + firstWrite, m - firstWrite);

            const int firstRead = juce::jmin (m, ringSize - readIndex);
            juce::FloatVectorOperations::copy (audio, r + readIndex, firstRead);
            juce::FloatVectorOperations::copy (audio + firstRead, r, m - firstRead);
        }

        writeIndex = (writeIndex + m) & mask;
        done += m;
    }
}
} // namespace korv
