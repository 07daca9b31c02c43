#include "host/offline/OfflineRender.h"

#include "host/aax/StemFormats.h"

#include "host/offline/DemoSignal.h"
#include "host/offline/OutsideFile.h"
#include "host/offline/WavFile.h"

#include "core/OutsideXml.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korv::offline
{
namespace
{
// A state chunk is the plug-in's XML in JUCE's binary envelope: a four-byte mark, the text's
// length, the text.
constexpr size_t stateMarkBytes = 4;
constexpr size_t stateEnvelopeBytes = 8;
constexpr size_t maxStateBytes = stateEnvelopeBytes + korv::maxOutsideXmlBytes;

// Two typing slips at most, and no more than one in three of the name's letters.
constexpr int maxSuggestionDistance = 2;

// Silence fed before the input, several times the longest ramp the plug-in runs from a prepare.
constexpr double preRollSeconds = 0.1;

// Read with the checks for XML from outside, as the plug-in reads a state.
std::unique_ptr<juce::XmlElement> xmlOfState (const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() <= stateEnvelopeBytes)
        return {};
    return korv::parseStateXml (static_cast<const char*> (chunk.getData()) + stateEnvelopeBytes,
                                chunk.getSize() - stateEnvelopeBytes);
}

// The same envelope around XML of the same root element.
bool isSameKindOfState (const juce::MemoryBlock& chunk, const juce::MemoryBlock& own)
{
    if (chunk.getSize() <= stateEnvelopeBytes || own.getSize() <= stateEnvelopeBytes
        || std::memcmp (chunk.getData(), own.getData(), stateMarkBytes) != 0)
        return false;
    const auto xml = xmlOfState (chunk);
    const auto ownXml = xmlOfState (own);
    return xml != nullptr && ownXml != nullptr && xml->getTagName() == ownXml->getTagName();
}
} // namespace

bool readStateFile (const juce::File& file, juce::MemoryBlock& chunk, std::string& error)
{
    const auto cannot = [&] (const std::string& why) {
        error = "cannot read the state file " + file.getFullPathName().toStdString() + ": it " + why;
        return false;
    };
    if (const auto problem = whyNotARegularFile (file))
        return cannot (*problem);
    if (file.getSize() > juce::int64 (maxStateBytes))
        return cannot ("is larger than any state (more than " + std::to_string (maxStateBytes) + " bytes)");
    if (! platform::readRegularFile (file, maxStateBytes, chunk))
        return cannot ("cannot be read");
    if (chunk.isEmpty())
        return cannot ("is empty");
    return true;
}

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

bool OfflineSession::openInstance (int numChannels, double rate, std::string& error)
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

    if (pluginInstance->initialise (rate) != aax::kOk)
    {
        error = "the plug-in cannot run at " + std::to_string (rate) + " Hz";
        return false;
    }
    sampleRate = rate;
    return true;
}

bool OfflineSession::setParameter (const std::string& parameterId, const std::string& valueText, std::string& error)
{
    const auto index = pluginInstance->findParameter (parameterId.c_str());
    aax::ParameterInfo info;
    if (index < 0 || pluginInstance->getParameterInfo (index, &info) != aax::kOk)
    {
        error = "unknown parameter ID \"" + parameterId + "\"";
        std::string nearest;
        int best = std::numeric_limits<int>::max();
        for (std::int32_t i = 0; i < pluginInstance->numParameters(); ++i)
            if (aax::ParameterInfo candidate; pluginInstance->getParameterInfo (i, &candidate) == aax::kOk)
                if (const auto distance = editDistance (parameterId, candidate.id); distance < best)
                {
                    best = distance;
                    nearest = candidate.id;
                }
        // Only a near name is offered: a far one reads as a guess.
        const bool near = best <= maxSuggestionDistance && best * 3 <= int (parameterId.size());
        error += near ? " (nearest: " + nearest + "; --info lists them all)" : std::string (" (--info lists them all)");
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

bool OfflineSession::loadState (const juce::MemoryBlock& chunk, const juce::File& file, std::string& error,
                                std::string& note)
{
    const auto path = file.getFullPathName().toStdString();
    auto values = [this] {
        std::vector<double> result (size_t (pluginInstance->numParameters()), 0.0);
        for (size_t i = 0; i < result.size(); ++i)
            pluginInstance->getParameterValue (std::int32_t (i), &result[i]);
        return result;
    };
    const auto before = values();
    juce::MemoryBlock own;
    if (! saveState (own, error))
        return false;

    const auto id = pluginInstance->chunkId (0);
    if (chunk.getSize() > size_t (std::numeric_limits<std::int32_t>::max())
        || pluginInstance->setChunk (id, chunk.getData(), std::int32_t (chunk.getSize())) != aax::kOk)
    {
        error = "the plug-in refused the state file " + path;
        return false;
    }
    if (values() != before)
        return true;

    // Nothing changed: a state like the plug-in's own (one at the defaults, say) is still a
    // state; anything else was not one.
    if (! isSameKindOfState (chunk, own))
    {
        error = "the state file " + path + " is no state of this plug-in";
        return false;
    }
    note = "the state file " + path + " changes no parameter (its settings are the defaults)";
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
                             bool compensateLatency, const std::function<bool (double)>& progress, std::string& error)
{
    const int channels = input.getNumChannels();
    const int length = input.getNumSamples();
    const auto latency = compensateLatency ? std::int64_t (juce::jmax (0, pluginInstance->latencySamples())) : 0;
    const auto total = std::int64_t (length) + latency;
    output.setSize (channels, length);
    output.clear();

    // Past the end of the input the plug-in is fed silence; what it gives back lands in the
    // output only from the latency on.
    juce::AudioBuffer<float> padded (channels, blockSize), processed (channels, blockSize);
    std::vector<const float*> in (static_cast<size_t> (channels), nullptr);
    auto process = [&] (int n) {
        const auto r = pluginInstance->process (in.data(), processed.getArrayOfWritePointers(), channels, n);
        if (r != aax::kOk)
            error = "the plug-in failed to process a block (result " + std::to_string (r) + ")";
        return r == aax::kOk;
    };

    // Whole blocks of the render's size, so that a prepare for a block longer than the last
    // happens here too, and what that prepare starts from settles before the input.
    padded.clear();
    for (int ch = 0; ch < channels; ++ch)
        in[size_t (ch)] = padded.getReadPointer (ch);
    const auto preRollBlocks = juce::jmax (1, int (std::ceil (preRollSeconds * sampleRate / blockSize)));
    for (int block = 0; block < preRollBlocks; ++block)
        if (! process (blockSize))
            return false;

    for (std::int64_t start = 0; start < total; start += blockSize)
    {
        const int n = int (juce::jmin<std::int64_t> (blockSize, total - start));
        const int fromInput = int (juce::jlimit<std::int64_t> (0, n, length - start));
        for (int ch = 0; ch < channels; ++ch)
        {
            if (fromInput == n)
                in[size_t (ch)] = input.getReadPointer (ch, int (start));
            else
            {
                if (fromInput > 0)
                    padded.copyFrom (ch, 0, input, ch, int (start), fromInput);
                padded.clear (ch, fromInput, n - fromInput);
                in[size_t (ch)] = padded.getReadPointer (ch);
            }
        }

        if (! process (n))
            return false;

        const auto first = juce::jmax (start, latency);
        const auto end = start + n;
        if (end > first)
            for (int ch = 0; ch < channels; ++ch)
                output.copyFrom (ch, int (first - latency), processed, ch, int (first - start), int (end - first));

        if (progress && ! progress (double (end) / double (total)))
        {
            error = "the render was stopped";
            return false;
        }
    }
    return true;
}

std::vector<bool> OfflineSession::measureWhichParametersChangeTheSound (int numChannels, std::string& error)
{
    constexpr double rate = 48000.0;
    const auto loop = makeDemoDrumLoop (rate, 0.5, numChannels);

    auto renderWith = [&] (std::int32_t index, juce::AudioBuffer<float>& out) {
        if (! openInstance (numChannels, rate, error))
            return false;
        if (index >= 0)
        {
            aax::ParameterInfo info;
            if (pluginInstance->getParameterInfo (index, &info) != aax::kOk)
                return false;
            pluginInstance->setParameterValue (index, info.defaultNormalised < 0.5 ? 1.0 : 0.0);
        }
        return render (loop, out, 512, false, {}, error);
    };

    std::vector<bool> changes;
    juce::AudioBuffer<float> reference, changed;
    if (! renderWith (-1, reference))
        return {};
    const auto count = pluginInstance->numParameters();
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (! renderWith (i, changed))
            return {};
        bool same = true;
        for (int ch = 0; ch < numChannels && same; ++ch)
            same = std::memcmp (changed.getReadPointer (ch), reference.getReadPointer (ch),
                                sizeof (float) * size_t (loop.getNumSamples())) == 0;
        changes.push_back (! same);
    }
    return changes;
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
int editDistance (const std::string& a, const std::string& b)
{
    const auto lower = [] (char c) { return char (std::tolower ((unsigned char) c)); };
    std::vector<int> row (b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = int (j);
    for (size_t i = 1; i <= a.size(); ++i)
    {
        int diagonal = row[0];
        row[0] = int (i);
        for (size_t j = 1; j <= b.size(); ++j)
        {
            const int above = row[j];
            row[j] = std::min ({ row[j] + 1, row[j - 1] + 1, diagonal + (lower (a[i - 1]) == lower (b[j - 1]) ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}
} // namespace korv::offline
