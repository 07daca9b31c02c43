#pragma once

// The offline host's side of one render: loads the library, picks the component for the
// file's channel count, and runs its offline (AudioSuite) instance over a whole buffer.

#include "host/offline/LoadedPlugin.h"
#include "host/offline/RecordingCollection.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>

namespace korv::offline
{
class OfflineSession
{
public:
    // Loads the library and reads its registration. Nothing, with a one-line reason, on failure.
    static std::unique_ptr<OfflineSession> load (const std::string& libraryPath, std::string& error);

    ~OfflineSession();

    const RecordingCollection& registration() const { return collection; }
    const RecordedEffect& effect() const { return collection.effects.front(); }

    // Makes the offline instance for a file of this many channels at this rate.
    bool openInstance (int numChannels, double sampleRate, std::string& error);
    aax::IPluginInstance& instance() { return *pluginInstance; }

    // Plain value as text ("0.8", or "on"/"off" for a switch), checked against the range.
    bool setParameter (const std::string& parameterId, const std::string& valueText, std::string& error);
    bool loadState (const juce::File& file, std::string& error);
    bool saveState (juce::MemoryBlock& chunk, std::string& error);

    // Renders the whole input; the output has the input's length and channels.
    bool render (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int blockSize,
                 const std::function<void (double)>& progress, std::string& error);

private:
    OfflineSession() = default;

    // Destroyed in reverse: the instance goes before the library.
    std::unique_ptr<LoadedPlugin> plugin;
    RecordingCollection collection;
    InstancePtr pluginInstance;
};

struct AudioFileData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
};

bool readWavFile (const juce::File& file, AudioFileData& data, std::string& error);

// Writes the file as it stands (for a temporary file the caller puts in place).
bool writeWavInto (const juce::File& file, const AudioFileData& data, std::string& error);

// Writes into a temporary file beside the target; the target is replaced only by a whole file.
bool writeWavFile (const juce::File& file, const AudioFileData& data, std::string& error);

struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
};

Levels measureLevels (const juce::AudioBuffer<float>& audio);
} // namespace korv::offline
