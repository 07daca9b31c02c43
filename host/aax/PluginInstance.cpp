/*
 * Wraps a JUCE AudioProcessor as a host instance. The constructor applies the configuration's bus
 * layout, builds a flat published parameter list and registers the instance in a process-wide set,
 * which fromHost checks. The host calls initialise before process, and both run under the
 * processor's callback lock. Parameter calls address the published list by index. Processor
 * listener callbacks use that same index to report changes, gestures and latency to the host
 * notifications, except a change the host itself just made. State moves through one chunk, and a
 * snapshot is shared between the size call and the data call. Registered views are closed before
 * the processor is released.
 */
#include "host/aax/PluginInstance.h"

#include "host/aax/EditorView.h"
#include "host/aax/PluginIdentity.h"
#include "host/aax/StemFormats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

namespace korv::aax
{
namespace
{
// Function-local statics are built on first use, so the lock and the set exist before any instance
// registers, whatever order globals start in.
std::mutex& liveInstancesLock()
{
    static std::mutex lock;
    return lock;
}

std::set<PluginInstance*>& liveInstances()
{
    static std::set<PluginInstance*> instances;
    return instances;
}
} // namespace

PluginInstance::PluginInstance (std::unique_ptr<juce::AudioProcessor> p, const ComponentConfig& c, bool isOffline)
    : processor (std::move (p)),
      config (c),
      offline (isOffline),
      masterBypass (juce::ParameterID { identity::masterBypassId }, identity::masterBypassName, false)
{
    jassert (processor != nullptr);

    processor->setBusesLayout (layoutFor (*processor, config.input, config.output));
    // The channel count is the wider side of the layout. The factory has already refused layouts
    // whose main input and main output differ.
    channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

    const auto& parameters = processor->getParameters();
    published.reserve (size_t (parameters.size()) + 1);
    // Published index i is the processor's parameter index i, which lets the listener callbacks
    // use the processor's index directly. A parameter that is not a HostedAudioProcessorParameter
    // takes its index as its ID, so the third one is "2".
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = parameters.getUnchecked (i);
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
        const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String (i);
        published.push_back ({ parameter, id.toStdString(), parameter->getName (1024).toStdString() });
    }

    // The processor publishes no bypass of its own, so the host gets one from the wrapper.
    if (processor->getBypassParameter() == nullptr)
        published.push_back ({ &masterBypass, identity::masterBypassId, identity::masterBypassName });

    processor->addListener (this);

    const std::lock_guard<std::mutex> lock (liveInstancesLock());
    // Registration comes last, so fromHost never finds a half-built instance.
    liveInstances().insert (this);
}

PluginInstance::~PluginInstance()
{
    {
        const std::lock_guard<std::mutex> lock (liveInstancesLock());
        // Removal comes first, so fromHost stops returning this instance before its views and
        // processor are torn down.
        liveInstances().erase (this);
    }

    // An editor must never outlive its processor: open views close now, before anything else.
    for (auto* view : std::vector<EditorView*> (views))
        view->instanceGoing();

    processor->removeListener (this);
    // Releases resources only to balance a prepareToPlay that initialise actually made.
    if (initialised)
        processor->releaseResources();
}

void PluginInstance::release() { delete this; }

PluginInstance* PluginInstance::fromHost (IPluginInstance* instance)
{
    if (instance == nullptr)
        return nullptr;
    // Only a pointer the set holds is cast: a foreign object is never touched.
    const std::lock_guard<std::mutex> lock (liveInstancesLock());
    // A linear search under the lock. A foreign pointer simply finds no match and yields null.
    for (auto* live : liveInstances())
        if (static_cast<IPluginInstance*> (live) == instance)
            return live;
    return nullptr;
}

void PluginInstance::addView (EditorView& view) { views.push_back (&view); }

void PluginInstance::removeView (EditorView& view)
{
    // Removes every entry for this view. A view that was never added leaves the list unchanged.
    views.erase (std::remove (views.begin(), views.end(), &view), views.end());
}

void PluginInstance::setHostNotifications (IHostNotifications* newHost) { host = newHost; }

Result PluginInstance::initialise (double newSampleRate)
{
    // Written this way, the check also rejects NaN, since NaN fails the greater-than test, as well
    // as zero, negative rates and infinity.
    if (! (newSampleRate > 0.0) || ! std::isfinite (newSampleRate))
        return kErrorInvalidArgument;

    // Holding the callback lock keeps process from running while the processor is being prepared
    // again.
    const juce::ScopedLock lock (processor->getCallbackLock());
    sampleRate = newSampleRate;
    processor->setNonRealtime (offline);
    prepare();
    initialised = true;
    return kOk;
}

void PluginInstance::prepare()
{
    processor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    processor->prepareToPlay (sampleRate, maximumBlockSize);
    // Sizes the work buffer to the channel count and block size without clearing it, reusing the
    // existing allocation where possible. The MIDI buffer reserves 256 bytes.
    work.setSize (channels, maximumBlockSize, false, false, true);
    midi.ensureSize (256);
}

Result PluginInstance::process (const float* const* inputs, float* const* outputs,
                                std::int32_t numChannelsGiven, std::int32_t numSamples)
{
    if (! initialised)
        return kErrorNotInitialised;
    // The channel count must equal the layout's exactly, and each channel needs both an input
    // pointer and an output pointer.
    if (numChannelsGiven != channels || numSamples < 0 || inputs == nullptr || outputs == nullptr)
        return kErrorInvalidArgument;
    for (int ch = 0; ch < channels; ++ch)
        if (inputs[ch] == nullptr || outputs[ch] == nullptr)
            return kErrorInvalidArgument;
    // Returns early, so an empty block never takes the lock or reaches the processor.
    if (numSamples == 0)
        return kOk;

    const juce::ScopedLock lock (processor->getCallbackLock());

    // A host may hand over more than it announced: prepare again for the longer block first.
    if (numSamples > maximumBlockSize)
    {
        // If the host announced 512 and then sends 1024, the maximum becomes 1024 and
        // prepareToPlay runs again before this block.
        maximumBlockSize = numSamples;
        prepare();
    }

    // The processor works in place on the copy, so the host's input buffers are never written. The
    // block wraps only the first numSamples of each work channel.
    for (int ch = 0; ch < channels; ++ch)
        work.copyFrom (ch, 0, inputs[ch], numSamples);

    juce::AudioBuffer<float> block (work.getArrayOfWritePointers(), channels, numSamples);
    // No events reach the processor, and anything it writes into the MIDI buffer is discarded on
    // the next block.
    midi.clear();

    // A suspended processor yields silence. Otherwise the wrapper bypass selects the bypassed
    // path.
    if (processor->isSuspended())
        block.clear();
    else if (masterBypass.get())
        processor->processBlockBypassed (block, midi);
    else
        processor->processBlock (block, midi);

    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::copy (outputs[ch], block.getReadPointer (ch), numSamples);

    return kOk;
}

const PluginInstance::Published* PluginInstance::at (std::int32_t index) const
{
    // Returns null for a negative index or one past the end, and callers turn that into
    // kErrorUnknownParameter.
    return index >= 0 && size_t (index) < published.size() ? &published[size_t (index)] : nullptr;
}

std::int32_t PluginInstance::findParameter (const char* parameterId) const
{
    if (parameterId == nullptr)
        return -1;
    // An exact match on the published ID. The result is -1 for a null or unknown ID.
    for (size_t i = 0; i < published.size(); ++i)
        if (published[i].id == parameterId)
            return std::int32_t (i);
    return -1;
}

Result PluginInstance::getParameterInfo (std::int32_t index, ParameterInfo* info) const
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (info == nullptr)
        return kErrorInvalidArgument;

    // These pointers refer to strings in the published list, which is only filled in the
    // constructor, so they stay valid for the instance's lifetime.
    info->id = entry->id.c_str();
    info->name = entry->name.c_str();
    info->defaultNormalised = entry->parameter->getDefaultValue();
    info->isBoolean = entry->parameter->isBoolean() ? 1 : 0;

    // Ranged parameters report their NormalisableRange ends, and all others report a plain range
    // of 0 to 1.
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (entry->parameter))
    {
        const auto& range = ranged->getNormalisableRange();
        info->minimumPlain = range.start;
        info->maximumPlain = range.end;
    }
    else
    {
        info->minimumPlain = 0.0;
        info->maximumPlain = 1.0;
    }

    const auto steps = entry->parameter->getNumSteps();
    // A continuous parameter reports 0 steps whatever getNumSteps returns.
    info->numSteps = entry->parameter->isDiscrete() || entry->parameter->isBoolean() ? steps : 0;
    return kOk;
}

Result PluginInstance::getParameterValue (std::int32_t index, double* normalised) const
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (normalised == nullptr)
        return kErrorInvalidArgument;
    *normalised = entry->parameter->getValue();
    return kOk;
}

Result PluginInstance::setParameterValue (std::int32_t index, double normalised)
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (! std::isfinite (normalised))
        return kErrorInvalidArgument;

    // Out-of-range values are clamped, so 1.5 becomes 1.0.
    const auto value = float (juce::jlimit (0.0, 1.0, normalised));
    if (entry->parameter == &masterBypass)
    {
        // The wrapper bypass is set without notifying listeners. Because it is not one of the
        // processor's parameters, the host hears no echo of it.
        static_cast<juce::AudioProcessorParameter&> (masterBypass).setValue (value);
        return kOk;
    }

    // The host knows the value it set: no report back for this one.
    parameterSetByHost = index;
    // While the value is set and announced, parameterSetByHost holds this index, so
    // audioProcessorParameterChanged skips it. Resetting the field to -1 lets later changes from
    // the editor reach the host.
    entry->parameter->setValue (value);
    entry->parameter->sendValueChangedMessageToListeners (value);
    parameterSetByHost = -1;
    return kOk;
}

Result PluginInstance::plainToNormalised (std::int32_t index, double plain, double* normalised) const
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (normalised == nullptr || ! std::isfinite (plain))
        return kErrorInvalidArgument;

    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (entry->parameter))
        *normalised = ranged->convertTo0to1 (float (plain));
    else
        *normalised = juce::jlimit (0.0, 1.0, plain);
    return kOk;
}

Result PluginInstance::normalisedToPlain (std::int32_t index, double normalised, double* plain) const
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (plain == nullptr || ! std::isfinite (normalised))
        return kErrorInvalidArgument;

    const auto value = float (juce::jlimit (0.0, 1.0, normalised));
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (entry->parameter))
        *plain = ranged->convertFrom0to1 (value);
    else
        *plain = value;
    return kOk;
}

Result PluginInstance::getParameterText (std::int32_t index, double normalised, char* text, std::int32_t capacity) const
{
    const auto* entry = at (index);
    if (entry == nullptr)
        return kErrorUnknownParameter;
    if (text == nullptr || capacity <= 0)
        return kErrorInvalidArgument;

    const auto value = float (juce::jlimit (0.0, 1.0, normalised));
    // Copies at most capacity bytes, terminator included, so longer text is cut short.
    entry->parameter->getText (value, 1024).copyToUTF8 (text, size_t (capacity));
    return kOk;
}

FourCharCode PluginInstance::chunkId (std::int32_t index) const
{
    // Only index 0 names a chunk, and every other index yields 0.
    return index == 0 ? identity::stateChunkId : 0;
}

Result PluginInstance::getChunkSize (FourCharCode id, std::int32_t* size)
{
    if (id != identity::stateChunkId)
        return kErrorUnknownChunk;
    if (size == nullptr)
        return kErrorInvalidArgument;

    // The snapshot taken here is the one getChunk hands out, so the size and the bytes describe
    // the same state.
    chunkSnapshot.reset();
    processor->getStateInformation (chunkSnapshot);
    *size = std::int32_t (chunkSnapshot.getSize());
    return kOk;
}

Result PluginInstance::getChunk (FourCharCode id, void* data, std::int32_t capacity, std::int32_t* written)
{
    if (id != identity::stateChunkId)
        return kErrorUnknownChunk;
    if (data == nullptr || written == nullptr || capacity < 0)
        return kErrorInvalidArgument;

    // A host that skipped the size call still gets the current state.
    if (chunkSnapshot.isEmpty())
        processor->getStateInformation (chunkSnapshot);

    // On a short buffer the snapshot is kept, so a retry with a bigger buffer gets the same bytes.
    if (size_t (capacity) < chunkSnapshot.getSize())
        return kErrorInvalidArgument;

    std::memcpy (data, chunkSnapshot.getData(), chunkSnapshot.getSize());
    *written = std::int32_t (chunkSnapshot.getSize());
    // Clearing the snapshot makes the next size or data call capture the state anew.
    chunkSnapshot.reset();
    return kOk;
}

Result PluginInstance::setChunk (FourCharCode id, const void* data, std::int32_t size)
{
    if (id != identity::stateChunkId)
        return kErrorUnknownChunk;
    // A null pointer is accepted only with a size of zero.
    if ((data == nullptr && size != 0) || size < 0)
        return kErrorInvalidArgument;

    processor->setStateInformation (data, size);
    // Once state is restored, the host hears every published value except the wrapper bypass.
    reportAllValues();
    return kOk;
}

void PluginInstance::reportAllValues()
{
    if (host == nullptr)
        return;
    for (const auto& entry : published)
        if (entry.parameter != &masterBypass)
            host->parameterValueChanged (entry.id.c_str(), entry.parameter->getValue());
}

void PluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // The processor's index is the published index, so the change is reported under the
    // parameter's published ID.
    if (host != nullptr && index != parameterSetByHost)
        if (const auto* entry = at (index))
            host->parameterValueChanged (entry->id.c_str(), newValue);
}

void PluginInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (host != nullptr)
        if (const auto* entry = at (index))
            host->parameterGestureBegan (entry->id.c_str());
}

void PluginInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (host != nullptr)
        if (const auto* entry = at (index))
            host->parameterGestureEnded (entry->id.c_str());
}

void PluginInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Only latency changes are forwarded, and the new value is read from the processor.
    if (host != nullptr && details.latencyChanged)
        host->latencyChanged (processor->getLatencySamples());
}
} // namespace korv::aax
