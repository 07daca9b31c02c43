#pragma once

// WAV files as the offline host reads and writes them. The header is checked field by field
// before any audio is read, and nothing is allocated from a header field: the number of samples
// comes from the bytes the file really holds.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>

namespace korv::offline
{
struct WavLayout
{
    int numChannels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
    std::int64_t dataOffset = 0;      // of the first sample, from the start of the file
    std::int64_t numFrames = 0;       // the whole frames the file holds
    std::int64_t framesAnnounced = 0; // what the data chunk's length says

    bool isCutShort() const noexcept { return numFrames < framesAnnounced; }
};

// Reads and checks the header only. Files it takes: PCM with 8, 16, 24 or 32 bits, or 32-bit
// float, plain or in the extensible format. Anything else gets a one-line reason.
bool inspectWav (const juce::File& file, WavLayout& layout, std::string& error);

// Reads the samples inspectWav found (integers as k / 2^(bits - 1)).
bool readWavAudio (const juce::File& file, const WavLayout& layout, juce::AudioBuffer<float>& audio, std::string& error);

struct WavWriteResult
{
    std::int64_t clippedSamples = 0;   // integer output only: samples pinned at full scale
};

// Writes integer samples rounded and clipped with the reader's own scale, so that a file passed
// through unchanged comes out the same; float samples are written as they are. A shape no WAV
// file can hold gets a one-line reason; a failing stream gives false with no reason of its own.
bool writeWav (juce::OutputStream& out, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample,
               bool isFloat, WavWriteResult& result, std::string& error);
} // namespace korv::offline
