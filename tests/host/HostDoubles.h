/*
 * Test doubles and helpers for driving a plug-in instance the way a host does. They include a
 * recorder for the callbacks an instance makes, a factory wrapper that builds an instance from a
 * four-character type code, and helpers that feed buffers through process() block by block.
 * makeInstance returns an owning pointer that may be empty, and wrapperOf reaches the concrete
 * PluginInstance behind it so tests can get at its processor.
 */
#pragma once

#include "host/aax/AaxInterface.h"
#include "host/aax/InstanceFactory.h"
#include "host/aax/PluginInstance.h"
#include "host/offline/LoadedPlugin.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <string>
#include <utility>
#include <vector>

namespace dravik::test
{
// The host's end of an instance: remembers every value the instance reports.
struct RecordingHost final : korv::aax::IHostNotifications
{
    void parameterValueChanged (const char* id, double value) override { reports.emplace_back (id, value); }
    void parameterGestureBegan (const char* id) override { gestures.push_back (std::string ("+") + id); }
    void parameterGestureEnded (const char* id) override { gestures.push_back (std::string ("-") + id); }
    void latencyChanged (std::int32_t samples) override { latencies.push_back (samples); }

    // One entry per callback in arrival order, so a test can check count and sequence; gestures
    // are stored as "+ID" on begin and "-ID" on end.
    std::vector<std::pair<std::string, double>> reports;
    std::vector<std::string> gestures;
    std::vector<int> latencies;
};

// Packs the first four characters big-endian and pads a shorter text with spaces: "ab" gives 'a'
// in the top byte, then 'b', then two spaces.
inline korv::aax::FourCharCode codeOf (const std::string& text)
{
    korv::aax::FourCharCode code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | std::uint8_t (i < text.size() ? text[i] : ' ');
    return code;
}

inline korv::offline::InstancePtr makeInstance (korv::aax::ProcessorFactory processor, const std::string& typeId)
{
    korv::aax::InstanceFactory factory (processor);
    korv::aax::IPluginInstance* made = nullptr;
    // The result code is not looked at: on failure made stays null, so the returned pointer is
    // empty, which callers check.
    factory.createInstance (codeOf (typeId), &made);
    return korv::offline::InstancePtr (made);
}

inline korv::aax::PluginInstance& wrapperOf (korv::offline::InstancePtr& instance)
{
    // Valid only for instances built by InstanceFactory, whose objects are PluginInstance.
    return *static_cast<korv::aax::PluginInstance*> (instance.get());
}

// Runs a buffer through the instance in blocks of the given size.
inline korv::aax::Result processInBlocks (korv::aax::IPluginInstance& instance, const juce::AudioBuffer<float>& in,
                                          juce::AudioBuffer<float>& out, int blockSize)
{
    out.setSize (in.getNumChannels(), in.getNumSamples());
    std::vector<const float*> inputs (static_cast<size_t> (in.getNumChannels()), nullptr);
    std::vector<float*> outputs (static_cast<size_t> (in.getNumChannels()), nullptr);
    for (int start = 0; start < in.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 3000 samples in blocks of 512 make five full blocks
        // and one of 440.
        const int n = juce::jmin (blockSize, in.getNumSamples() - start);
        for (int ch = 0; ch < in.getNumChannels(); ++ch)
        {
            // Each channel pointer is offset to the block start, so each process call sees only
            // its own stretch of both buffers.
            inputs[size_t (ch)] = in.getReadPointer (ch, start);
            outputs[size_t (ch)] = out.getWritePointer (ch, start);
        }
        // The first failing call is returned at once, leaving the rest of out as it was.
        if (const auto r = instance.process (inputs.data(), outputs.data(), in.getNumChannels(), n); r != korv::aax::kOk)
            return r;
    }
    return korv::aax::kOk;
}

inline juce::AudioBuffer<float> noise (int channels, int samples, int seed = 1)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 1.6f - 0.8f);
    return buffer;
}

inline int indexOf (korv::aax::IPluginInstance& instance, const juce::String& id)
{
    return instance.findParameter (id.toRawUTF8());
}
} // namespace dravik::test
