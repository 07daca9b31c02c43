/*
 * Turns one registered effect into an offline render. load keeps the library's registration, which
 * must hold exactly one effect. openInstance picks that effect's component for the file's channel
 * count, creates the instance and initialises it at the rate. setParameter, loadState, saveState
 * and render all dereference that instance, so openInstance must succeed before any of them.
 * render feeds a pre-roll of silence, then the input in blocks, and lines the plug-in's output up
 * by its latency. measureWhichParametersChangeTheSound reopens a fresh instance for each render
 * and compares the results bit for bit.
 */
#include "host/offline/OfflineRender.h"

#include "host/aax/StemFormats.h"

#include "host/offline/DemoSignal.h"
#include "host/offline/OutsideFile.h"
#include "host/offline/WavFile.h"

#include "core/GlobalIds.h"
#include "core/StateEnvelope.h"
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
// Two typing slips at most, and no more than one in three of the name's letters.
constexpr int maxSuggestionDistance = 2;

// Silence fed before the input, several times the longest ramp the plug-in runs from a prepare.
constexpr double preRollSeconds = 0.1;

// Why a state file gives the plug-in nothing to restore, in the user's words.
std::string whyNoState (korv::StateProblem problem)
{
    // The text returned is appended right after the file's path, so each case begins with a space;
    // none and notAState share the generic wording.
    switch (problem)
    {
        case korv::StateProblem::noText:
            return " is no state of this plug-in: the text length stored in its first bytes is 0";
        case korv::StateProblem::lengthCutsText:
            return " cannot be restored: its text no longer matches the length stored in its first bytes, as after "
                   "editing it by hand (the plug-in would read it cut short)";
        case korv::StateProblem::unreadable:
            return " is no state of this plug-in: its text is damaged or not the plug-in's";
        case korv::StateProblem::none:
        case korv::StateProblem::notAState:
            break;
    }
    return " is no state of this plug-in";
}

// How many settings a state holds for the plug-in's parameters: entries of its parameters
// element that name one. An entry without a readable value stands for the parameter's default;
// a parameter without an entry is left as it is.
int countSettings (const juce::XmlElement& state, aax::IPluginInstance& instance)
{
    // An entry counts only when the instance finds its id, so an entry naming the same parameter
    // twice counts twice. Every child whose tag matches kParameterTreeId, ignoring case, is
    // searched.
    int count = 0;
    for (auto* parameters : state.getChildIterator())
        if (parameters->getTagName().equalsIgnoreCase (kParameterTreeId))
            for (auto* entry : parameters->getChildIterator())
                if (instance.findParameter (entry->getStringAttribute ("id").toRawUTF8()) >= 0)
                    ++count;
    return count;
}
} // namespace

bool readStateFile (const juce::File& file, juce::MemoryBlock& chunk, std::string& error)
{
    // Each check below fails through this one helper, which gives a message of the form "cannot
    // read the state file <path>: it <why>".
    const auto cannot = [&] (const std::string& why) {
        error = "cannot read the state file " + file.getFullPathName().toStdString() + ": it " + why;
        return false;
    };
    // Any reason given here stops the read before the file is opened for its contents.
    if (const auto problem = whyNotARegularFile (file))
        return cannot (*problem);
    // The size is checked first so that an oversized file gets its own message; the read that
    // follows is still capped at the same limit.
    if (file.getSize() > juce::int64 (korv::maxStateBytes))
        return cannot ("is larger than any state (more than " + std::to_string (korv::maxStateBytes) + " bytes)");
    if (! platform::readRegularFile (file, korv::maxStateBytes, chunk))
        return cannot ("cannot be read");
    // A zero-byte file is refused here rather than handed on as an empty state.
    if (chunk.isEmpty())
        return cannot ("is empty");
    return true;
}

std::unique_ptr<OfflineSession> OfflineSession::load (const std::string& libraryPath, std::string& error)
{
    // The constructor is private, so std::make_unique cannot reach it and plain new is used.
    std::unique_ptr<OfflineSession> session (new OfflineSession());
    session->plugin = LoadedPlugin::load (libraryPath, error);
    if (session->plugin == nullptr)
        return {};

    const auto result = session->plugin->registerPlugin (session->collection);
    // effect() reads the first registered effect, so registering none is refused, and so is
    // registering more than one.
    if (result != aax::kOk || session->collection.effects.size() != 1)
    {
        error = "the plug-in library did not register one effect (result " + std::to_string (result) + ")";
        return {};
    }
    return session;
}

OfflineSession::~OfflineSession()
{
    // The instance is released while the library's code is still loaded; the library then goes
    // before the collection's members are destroyed.
    pluginInstance.reset();
    plugin.reset();
}

bool OfflineSession::openInstance (int numChannels, double rate, std::string& error)
{
    const RecordedComponent* chosen = nullptr;
    std::string counts;
    // Components whose input and output channel counts differ are skipped. The rest add their
    // count to the list, so one mono and one stereo component give "1 or 2". The first component
    // that matches is the one chosen.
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
        // For example, 6 channels against that plug-in reads "unsupported channel count 6 (the
        // plug-in takes 1 or 2)".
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
    // The pointer is adopted before the result is checked, so an instance made alongside a failing
    // result is still released.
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
    // The rate is kept only once initialise succeeds; render sizes its pre-roll from it.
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
        // best starts at the largest int, so a plug-in with no parameters never yields a
        // suggestion.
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
    // Only a boolean parameter takes on/true/off/false, compared after trimming and ignoring case.
    // Any other text, including "on" for a non-boolean parameter, must parse as a number.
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
        // strtod must consume the whole text, so trailing text such as "0.8dB" or a trailing space
        // fails. Overflow and results like inf or nan are refused.
        if (valueText.empty() || end == begin || *end != '\0' || errno == ERANGE || ! std::isfinite (plain))
        {
            error = "value \"" + valueText + "\" for " + parameterId + " is not a number";
            return false;
        }
    }

    // The range is checked in plain units, the ones the user typed, before the plug-in converts
    // the value.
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

    // Read as the plug-in reads it: what it would refuse is named here rather than left to
    // change nothing.
    const auto state = korv::readState (chunk.getData(), chunk.getSize());
    if (state.xml == nullptr)
    {
        error = "the state file " + path + whyNoState (state.problem);
        return false;
    }

    // This snapshots every parameter's normalised value. A value whose read fails stays 0.0 in
    // both snapshots, so it compares equal.
    auto values = [this] {
        std::vector<double> result (size_t (pluginInstance->numParameters()), 0.0);
        for (size_t i = 0; i < result.size(); ++i)
            pluginInstance->getParameterValue (std::int32_t (i), &result[i]);
        return result;
    };
    const auto before = values();
    // The instance's own state is taken before setChunk overwrites it; only that copy shows what
    // this plug-in's state looks like.
    juce::MemoryBlock own;
    if (! saveState (own, error))
        return false;

    const auto id = pluginInstance->chunkId (0);
    // The size must fit the int32 the plug-in takes before it is narrowed.
    if (chunk.getSize() > size_t (std::numeric_limits<std::int32_t>::max())
        || pluginInstance->setChunk (id, chunk.getData(), std::int32_t (chunk.getSize())) != aax::kOk)
    {
        error = "the plug-in refused the state file " + path;
        return false;
    }
    // Any changed value means the state was taken.
    if (values() != before)
        return true;

    // Nothing changed: a state like the plug-in's own (one at the defaults, say) is still a
    // state; anything else was not one.
    const auto ownState = korv::readState (own.getData(), own.getSize());
    // Matching root tag names are what make an unchanged state count as one of this plug-in's.
    if (ownState.xml == nullptr || state.xml->getTagName() != ownState.xml->getTagName())
    {
        error = "the state file " + path + " is no state of this plug-in";
        return false;
    }
    // The instance is fresh, so what it holds now are the defaults.
    note = "the state file " + path + " changes no parameter"
         + (countSettings (*state.xml, *pluginInstance) == 0 ? ": it holds no parameter settings"
                                                             : ": its settings are the defaults");
    return true;
}

bool OfflineSession::saveState (juce::MemoryBlock& chunk, std::string& error)
{
    const auto id = pluginInstance->chunkId (0);
    std::int32_t size = 0;
    // The state is read in two calls: first the size, then the bytes into a zero-filled buffer of
    // that size, trimmed afterwards to what was written.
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
    // A negative latency is treated as 0.
    const auto latency = compensateLatency ? std::int64_t (juce::jmax (0, pluginInstance->latencySamples())) : 0;
    const auto total = std::int64_t (length) + latency;
    // The output is exactly the input's length. The extra latency samples rendered at the end only
    // flush the plug-in's tail into place.
    output.setSize (channels, length);
    output.clear();

    // Past the end of the input the plug-in is fed silence; what it gives back lands in the
    // output only from the latency on.
    juce::AudioBuffer<float> padded (channels, blockSize), processed (channels, blockSize);
    // Holds one read pointer per channel. Each block points these either straight into the input
    // or at padded.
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
    // For example, at 48000 Hz with 512-sample blocks this is ceil(4800 / 512) = 10 full blocks.
    // There is always at least one, and its output is never copied.
    const auto preRollBlocks = juce::jmax (1, int (std::ceil (preRollSeconds * sampleRate / blockSize)));
    for (int block = 0; block < preRollBlocks; ++block)
        if (! process (blockSize))
            return false;

    for (std::int64_t start = 0; start < total; start += blockSize)
    {
        // Example with length 1000, latency 64 and blockSize 512, so total is 1064. The block at
        // start 0 copies processed[64..512) to output[0..448). The block at start 512 takes 488
        // input samples plus 24 of silence and fills output[448..960). The block at start 1024,
        // with n = 40, is all silence and fills output[960..1000).
        const int n = int (juce::jmin<std::int64_t> (blockSize, total - start));
        // Negative once start passes the input's end; the clamp makes it 0 so the whole block is
        // silence.
        const int fromInput = int (juce::jlimit<std::int64_t> (0, n, length - start));
        for (int ch = 0; ch < channels; ++ch)
        {
            // A block that lies wholly inside the input is read in place. Otherwise the input's
            // part is copied into padded and the rest is zeroed.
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

        // Samples before the latency are dropped. Each block's output lands latency samples
        // earlier than it was made.
        const auto first = juce::jmax (start, latency);
        const auto end = start + n;
        if (end > first)
            for (int ch = 0; ch < channels; ++ch)
                output.copyFrom (ch, int (first - latency), processed, ch, int (first - start), int (end - first));

        // The fraction reaches exactly 1.0 on the last block. If there are no samples to render at
        // all, the loop never runs and progress is never called.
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
    // Every render here uses the same fixed rate, the same loop and 512-sample blocks without
    // latency compensation, so the reference and each changed render line up.
    constexpr double rate = 48000.0;
    const auto loop = makeDemoDrumLoop (rate, 0.5, numChannels);

    auto renderWith = [&] (std::int32_t index, juce::AudioBuffer<float>& out) {
        // Each call opens a fresh instance, which replaces and releases the previous one, so no
        // parameter change carries into the next render.
        if (! openInstance (numChannels, rate, error))
            return false;
        if (index >= 0)
        {
            aax::ParameterInfo info;
            if (pluginInstance->getParameterInfo (index, &info) != aax::kOk)
                return false;
            // The parameter is moved to the far end from its default: a default below 0.5 goes to
            // 1.0, any other to 0.0.
            pluginInstance->setParameterValue (index, info.defaultNormalised < 0.5 ? 1.0 : 0.0);
        }
        return render (loop, out, 512, false, {}, error);
    };

    std::vector<bool> changes;
    juce::AudioBuffer<float> reference, changed;
    // Index -1 renders with every parameter at its default; this render is the reference.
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
    // The RMS is taken over all samples of all channels together, summed in double; an empty
    // buffer gives 0 for both levels.
    const auto count = double (audio.getNumChannels()) * double (audio.getNumSamples());
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const auto* samples = audio.getReadPointer (ch);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            // The peak is the largest absolute sample across every channel.
            levels.peak = juce::jmax (levels.peak, std::abs (samples[i]));
            sumOfSquares += double (samples[i]) * double (samples[i]);
        }
    }
    levels.rms = count > 0.0 ? float (std::sqrt (sumOfSquares / count)) : 0.0f;
    return levels;
}
int editDistance (const std::string& a, const std::string& b)
{
    // Case is folded per byte, so "Mix" and "mix" are 0 apart.
    const auto lower = [] (char c) { return char (std::tolower ((unsigned char) c)); };
    // The distance is built one row at a time. row[j] is the distance from the first i letters of
    // a to the first j letters of b, and diagonal keeps the previous row's row[j-1].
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
            // An insertion, a deletion or a substitution each costs 1, so swapping two
            // neighbouring letters costs 2.
            row[j] = std::min ({ row[j] + 1, row[j - 1] + 1, diagonal + (lower (a[i - 1]) == lower (b[j - 1]) ? 0 : 1) });
            diagonal = above;
        }
    }
    return row[b.size()];
}
} // namespace korv::offline
