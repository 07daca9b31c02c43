#include "core/GUIMeterValueTimer.h"

#include <cmath>
#include <limits>

void GUIMeterValueTimer::prepare (double newSampleRate, int newBlockSize, int newNumChannels)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    sampleRate = newSampleRate;
    blockSize = juce::jmax (0, newBlockSize);
    numChannels = juce::jmax (0, newNumChannels);
    framesPerSecond = 60.0;

    // Rates below 60 Hz (or nonsense rates) give no frame length; the ring then stays dry.
    const double perFrame = std::isfinite (sampleRate) ? std::floor (sampleRate / framesPerSecond) : 0.0;
    samplesPerFrame = perFrame >= 1.0 ? (int) juce::jmin (perFrame, (double) std::numeric_limits<int>::max()) : 0;
    numSlots = samplesPerFrame != 0 ? (int) std::ceil ((float) blockSize / (float) samplesPerFrame) + 1 : 0;

    if (numChannels != lastNumChannels || numSlots != lastNumSlots)
    {
        lastNumChannels = numChannels;
        lastNumSlots = numSlots;
        runningPeak.assign ((size_t) numChannels, 0.0f);
    }

    frames.setSize (numChannels, juce::jmax (blockSize, numSlots), false, false, false);
    frames.clear();

    if (samplesPerFrame != 0)
    {
        std::fill (runningPeak.begin(), runningPeak.end(), floorValue);

        for (int c = 0; c < numChannels; ++c)
            juce::FloatVectorOperations::fill (frames.getWritePointer (c), floorValue, numSlots);

        readIndex = 0;
        writeIndex = 0;
        sampleCounter = 0;
        available = 0;
    }
}

void GUIMeterValueTimer::writeBlock (const juce::AudioBuffer<float>& block)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    const int n = block.getNumSamples();

    if (numChannels <= 0 || n <= 0)
        return;

    // Not prepared yet, or a rate too low for a frame: nothing could ever be written.
    if (numSlots <= 0 || (int) runningPeak.size() < numChannels || frames.getNumChannels() < numChannels)
        return;

    int counter = sampleCounter;
    int write = writeIndex;
    int avail = available;

    for (int c = 0; c < numChannels; ++c)
    {
        counter = sampleCounter;
        write = writeIndex;
        avail = available;

        // A block short of channels meters the missing ones as silence instead of reading past it.
        const float* samples = c < block.getNumChannels() ? block.getReadPointer (c) : nullptr;
        float* slots = frames.getWritePointer (c);
        float peak = runningPeak[(size_t) c];

        for (int i = 0; i < n; ++i)
        {
            if (samples != nullptr)
            {
                const float magnitude = std::abs (samples[i]);

                if (magnitude > peak) // NaN compares false and leaves the peak alone
                    peak = magnitude;
            }

            // While the ring is full the counter stays at a full frame instead of running on
            // (it would overflow when nobody reads for hours); the next free slot closes the frame.
            if (counter < samplesPerFrame)
                ++counter;

            if (counter >= samplesPerFrame && avail < numSlots)
            {
                slots[write] = peak;
                write = write + 1 < numSlots ? write + 1 : 0;
                peak = floorValue;
                ++avail;
                counter = 0;
            }
        }

        runningPeak[(size_t) c] = peak;
    }

    sampleCounter = counter;
    writeIndex = write;
    available = avail;
}

void GUIMeterValueTimer::readFrame (std::vector<float>& frame)
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);

    frame.clear();

    if (available > 0)
    {
        underrunCount = 0;
        frame.resize ((size_t) numChannels);

        for (int c = 0; c < numChannels; ++c)
        {
            float value = frames.getSample (c, readIndex);

            if (std::isinf (value))
            {
                value = floorValue;
                frames.setSample (c, readIndex, value);
            }

            frame[(size_t) c] = value;
        }

        --available;
        readIndex = readIndex + 1 < numSlots ? readIndex + 1 : 0;
        return;
    }

    const int before = underrunCount;

    if (underrunCount < std::numeric_limits<int>::max())
        ++underrunCount;

    if (before < numSlots)
        return;

    frame.assign ((size_t) numChannels, floorValue);
}
