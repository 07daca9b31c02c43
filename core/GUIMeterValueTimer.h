#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <mutex>
#include <vector>

// Carries per-channel peak levels from the audio thread to the editor, one frame per
// 1/60 second of audio. The ring never overwrites a frame: while the reader lags, the
// running peaks keep gathering and the next free slot gets everything seen since.
class GUIMeterValueTimer
{
public:
    // Resets the ring for a new rate and block size; the underrun count carries over.
    void prepare (double sampleRate, int blockSize, int numChannels);

    // Audio thread: one pass per metered channel, no allocation.
    void writeBlock (const juce::AudioBuffer<float>& block);

    // Message thread: leaves `frame` empty (hold the display) or fills one value per channel.
    void readFrame (std::vector<float>& frame);

    double sampleRate = 0.0;
    double framesPerSecond = 0.0;
    int blockSize = 0;
    int numChannels = 2;
    int samplesPerFrame = 0;
    int numSlots = 0;
    int readIndex = 0;
    int writeIndex = 0;
    int sampleCounter = 0;
    int available = 0;
    int underrunCount = 0;
    int lastNumChannels = 1;
    int lastNumSlots = -1;
    juce::AudioBuffer<float> frames;
    std::vector<float> runningPeak;
    float floorValue = 0.0f;

    // The one lock shared by the audio thread and the message thread.
    std::recursive_mutex mutex;
};
