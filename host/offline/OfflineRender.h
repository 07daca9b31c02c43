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
#include <vector>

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
    bool openInstance (int numChannels, double rate, std::string& error);
    aax::IPluginInstance& instance() { return *pluginInstance; }

    // Plain value as text ("0.8", or "on"/"off" for a switch), checked against the range. An
    // unknown ID is answered with the nearest known one.
    bool setParameter (const std::string& parameterId, const std::string& valueText, std::string& error);
    // Restores a state chunk read from the file. What the plug-in would not restore fails with
    // the reason; a state of this plug-in is always taken, and when it changes no parameter,
    // `note` says so. Anything else that changes no parameter fails.
    bool loadState (const juce::MemoryBlock& chunk, const juce::File& file, std::string& error, std::string& note);
    bool saveState (juce::MemoryBlock& chunk, std::string& error);

    // Renders the whole input; the output has the input's length and channels. The plug-in is
    // first fed a moment of silence, as a host's pre-roll, in blocks of the render's size: what
    // it smooths from the state a prepare leaves has settled by the input's first sample, so
    // the settings hold from there on. With the latency compensated, the first `latency`
    // samples the plug-in gives are dropped and silence follows the input until its tail is
    // out, so the output lines up with the input sample for sample. Otherwise the output is the
    // plug-in's stream as it comes, `latency` samples late. `progress` is told the fraction done
    // after each block; when it returns false the render stops there and fails.
    bool render (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int blockSize,
                 bool compensateLatency, const std::function<bool (double)>& progress, std::string& error);

    // For each published parameter: whether moving it away from its default changes what the
    // plug-in makes of a drum loop at this channel count (measured on fresh instances).
    std::vector<bool> measureWhichParametersChangeTheSound (int numChannels, std::string& error);

private:
    OfflineSession() = default;

    // Destroyed in reverse: the instance goes before the library.
    std::unique_ptr<LoadedPlugin> plugin;
    RecordingCollection collection;
    InstancePtr pluginInstance;
    double sampleRate = 0.0;
};

// Reads a state file: a regular file of at most the size any state has, without blocking.
bool readStateFile (const juce::File& file, juce::MemoryBlock& chunk, std::string& error);

struct AudioFileData
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    bool isFloat = false;
};

struct Levels
{
    float peak = 0.0f;
    float rms = 0.0f;
};

Levels measureLevels (const juce::AudioBuffer<float>& audio);

// Case-insensitive edit distance, for "did you mean".
int editDistance (const std::string& a, const std::string& b);
} // namespace korv::offline
