#include "host/offline/OfflineRender.h"

#include "host/aax/StemFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korv::offline
{
std::unique_ptr<OfflineSession> OfflineSession::load (const std::string& libraryPath, std::string& error)
{
    std::unique_ptr<OfflineSession> session (new OfflineSession());
    session->plugin = LoadedPlugin::load (libraryPath, error);
    if (session->plugin == nullptr)
        return {};

    const auto result = session->plugin->registerPlugin (session->collection);
    if (result != aax::kOk || session->collection.effects.size() != 1)
    {
        error = "the plug-in library did not register one effect (result " + std::to_string (result) + ")";
        return {};
    }
    return session;
}

OfflineSession::~OfflineSession()
{
    pluginInstance.reset();
    plugin.reset();
}

bool OfflineSession::openInstance (int numChannels, double sampleRate, std::string& error)
{
    const RecordedComponent* chosen = nullptr;
    std::string counts;
    for (const auto& component : effect().components)
    {
        const auto in = aax::StemFormat (component.get (aax::Property::inputStemFormat));
        const auto out = aax::StemFormat (component.get (aax::Property::outputStemFormat));
        const auto channels = aax::channelSetFor (in).size();
        if (channels != aax::channelSetFor (out).size())
            continue;
        counts += (counts.empty() ? "" : " or ") + std::to_string (channels);
        if (channels == numChannels && chosen == nullptr)
            chosen = &component;
    }

    if (chosen == nullptr)
    {
        error = "unsupported channel count " + std::to_string (numChannels) + " (the plug-in takes "
              + (counts.empty() ? std::string ("none") : counts) + ")";
        return false;
    }

    // The instance comes from the creation procedure the effect's description registered.
    if (effect().effectParametersProcedure == nullptr)
    {
        error = "the plug-in registered no way to make an instance";
        return false;
    }

    aax::IPluginInstance* made = nullptr;
    const auto result = effect().effectParametersProcedure (
        aax::FourCharCode (chosen->get (aax::Property::audioSuitePluginId)), &made);
    pluginInstance.reset (made);
    if (result != aax::kOk || pluginInstance == nullptr)
    {
        error = "the plug-in made no offline instance (result " + std::to_string (result) + ")";
        return false;
    }

    if (pluginInstance->initialise (sampleRate) != aax::kOk)
    {
        error = "the plug-in cannot run at " + std::to_string (sampleRate) + " Hz";
        return false;
    }
    return true;
}

bool OfflineSession::setParameter (const std::string& parameterId, const std::string& valueText, std::string& error)
{
    const auto index = pluginInstance->findParameter (parameterId.c_str());
    aax::ParameterInfo info;
    if (index < 0 || pluginInstance->getParameterInfo (index, &info) != aax::kOk)
    {
        error = "unknown parameter ID \"" + parameterId + "\"";
        return false;
    }

    double plain = 0.0;
    const auto lower = juce::String (valueText).trim().toLowerCase();
    if (info.isBoolean != 0 && (lower == "on" || lower == "true"))
        plain = info.maximumPlain;
    else if (info.isBoolean != 0 && (lower == "off" || lower == "false"))
        plain = info.minimumPlain;
    else
    {
        const char* begin = valueText.c_str();
        char* end = nullptr;
        errno = 0;
        plain = std::strtod (begin, &end);
        if (valueText.empty() || end == begin || *end != '\0' || errno == ERANGE || ! std::isfinite (plain))
        {
            error = "value \"" + valueText + "\" for " + parameterId + " is not a number";
            return false;
        }
    }

    if (plain < info.minimumPlain || plain > info.maximumPlain)
    {
        error = "value " + valueText + " for " + parameterId + " is out of range ("
              + juce::String (info.minimumPlain).toStdString() + " to "
              + juce::String (info.maximumPlain).toStdString() + ")";
        return false;
    }

    double normalised = 0.0;
    if (pluginInstance->plainToNormalised (index, plain, &normalised) != aax::kOk
        || pluginInstance->setParameterValue (index, normalised) != aax::kOk)
    {
        error = "the plug-in refused the value " + valueText + " for " + parameterId;
        return false;
    }
    return true;
}

bool OfflineSession::loadState (const juce::File& file, std::string& error)
{
    juce::MemoryBlock chunk;
    if (! file.existsAsFile() || ! file.loadFileAsData (chunk) || chunk.isEmpty()
        || chunk.getSize() > size_t (std::numeric_limits<std::int32_t>::max()))
    {
        error = "cannot read the state file " + file.getFullPathName().toStdString();
        return false;
    }

    const auto id = pluginInstance->chunkId (0);
    if (pluginInstance->setChunk (id, chunk.getData(), std::int32_t (chunk.getSize())) != aax::kOk)
    {
        error = "the plug-in refused the state file " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

bool OfflineSession::saveState (juce::MemoryBlock& chunk, std::string& error)
{
    const auto id = pluginInstance->chunkId (0);
    std::int32_t size = 0;
    if (pluginInstance->getChunkSize (id, &size) != aax::kOk || size < 0)
    {
        error = "the plug-in gave no state";
        return false;
    }

    chunk.setSize (size_t (size), true);
    std::int32_t written = 0;
    if (pluginInstance->getChunk (id, chunk.getData(), size, &written) != aax::kOk)
    {
        error = "the plug-in gave no state";
        return false;
    }
    chunk.setSize (size_t (written));
    return true;
}

bool OfflineSession::render (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int blockSize,
                             const std::function<void (double)>& progress, std::string& error)
{
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    output.setSize (channels, length);
    output.clear();

    std::vector<const float*> in (static_cast<size_t> (channels), nullptr);
    std::vector<float*> out (static_cast<size_t> (channels), nullptr);

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = juce::jmin (blockSize, length - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            in[size_t (ch)] = input.getReadPointer (ch, start);
            out[size_t (ch)] = output.getWritePointer (ch, start);
        }

        if (const auto result = pluginInstance->process (in.data(), out.data(), channels, n); result != aax::kOk)
        {
            error = "the plug-in failed to process a block (result " + std::to_string (result) + ")";
            return false;
        }

        if (progress)
            progress (double (start + n) / double (length));
    }
    return true;
}

bool readWavFile (const juce::File& file, AudioFileData& data, std::string& error)
{
    const auto path = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
    {
        error = "no such input file " + path;
        return false;
    }

    auto stream = file.createInputStream();
    if (stream == nullptr)
    {
        error = "cannot read the input file " + path;
        return false;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr || reader->sampleRate <= 0.0 || reader->numChannels <= 0)
    {
        error = "the input file " + path + " is not a WAV file";
        return false;
    }

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "the input file " + path + " is too long";
        return false;
    }

    data.sampleRate = reader->sampleRate;
    data.bitsPerSample = int (reader->bitsPerSample);
    data.audio.setSize (int (reader->numChannels), int (reader->lengthInSamples));
    data.audio.clear();
    if (! reader->read (&data.audio, 0, int (reader->lengthInSamples), 0, true, true))
    {
        error = "cannot read the audio of " + path;
        return false;
    }
    return true;
}

namespace
{
// JUCE reads integer samples as k / 2^(bits-1) but writes them back scaled by 2^(bits-1) - 1
// and truncated, so a file passed through unchanged would lose a step on every large sample.
// Integer files are written here with the reader's own scale, rounded and clipped.
bool writeSamples (juce::AudioFormatWriter& writer, const juce::AudioBuffer<float>& audio, int bits)
{
    if (bits >= 32)
        return writer.writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    constexpr int chunk = 4096;
    const int channels = audio.getNumChannels();
    const double scale = double (1 << (bits - 1));
    const double top = scale - 1.0;
    juce::HeapBlock<int> storage (size_t (channels) * chunk);
    std::vector<const int*> pointers (static_cast<size_t> (channels) + 1, nullptr);

    for (int start = 0; start < audio.getNumSamples(); start += chunk)
    {
        const int n = juce::jmin (chunk, audio.getNumSamples() - start);
        for (int ch = 0; ch < channels; ++ch)
        {
            int* out = storage.get() + size_t (ch) * chunk;
            const float* in = audio.getReadPointer (ch, start);
            for (int i = 0; i < n; ++i)
            {
                const double value = juce::jlimit (-scale, top, std::round (double (in[i]) * scale));
                // Left-justified 32-bit, as the writer expects of integer formats.
                out[i] = int (value) * (1 << (32 - bits));
            }
            pointers[size_t (ch)] = out;
        }
        if (! writer.write (pointers.data(), n))
            return false;
    }
    return true;
}
} // namespace

bool writeWavInto (const juce::File& file, const AudioFileData& data, std::string& error)
{
    const auto path = file.getFullPathName().toStdString();
    std::unique_ptr<juce::OutputStream> out (file.createOutputStream());
    if (out == nullptr)
    {
        error = "cannot write " + path;
        return false;
    }

    juce::WavAudioFormat wav;
    // The WAV writer takes 16, 24 or 32 bits; anything else goes up to the next of these.
    const auto bits = data.bitsPerSample <= 0 ? 32 : data.bitsPerSample <= 16 ? 16 : data.bitsPerSample <= 24 ? 24 : 32;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (out.get(), data.sampleRate, unsigned (data.audio.getNumChannels()), bits, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write a WAV file with " + std::to_string (data.audio.getNumChannels())
              + " channels at " + std::to_string (data.sampleRate) + " Hz";
        return false;
    }
    out.release();   // the writer owns the stream now

    if (! writeSamples (*writer, data.audio, bits) || ! writer->flush())
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool writeWavFile (const juce::File& file, const AudioFileData& data, std::string& error)
{
    juce::TemporaryFile temporary (file);
    if (! writeWavInto (temporary.getFile(), data, error))
        return false;

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

Levels measureLevels (const juce::AudioBuffer<float>& audio)
{
    Levels levels;
    double sumOfSquares = 0.0;
    const auto count = double (audio.getNumChannels()) * double (audio.getNumSamples());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* samples = audio.getReadPointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            levels.peak = juce::jmax (levels.peak, std::abs (samples[i]));
            sumOfSquares += double (samples[i]) * double (samples[i]);
        }
    }
    levels.rms = count > 0.0 ? float (std::sqrt (sumOfSquares / count)) : 0.0f;
    return levels;
}
} // namespace korv::offline
