#include "core/PluginCore.h"

#include "core/GlobalIds.h"
#include "core/OutsideText.h"
#include "core/OutsideXml.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace korv
{
namespace
{
// The module chain renders at most this many host samples in one call: the scratch buffers hold
// four times as many, the product's module works four times oversampled.
constexpr int maxRenderPart = RenderInfo::maxHostSamplesPerPart;

constexpr int oversamplerChannels = 2;

int stagesForFactor (int factor)
{
    switch (factor)
    {
        case 2: return 1;
        case 4: return 2;
        case 8: return 3;
        case 16: return 4;
        default: return 0;
    }
}

juce::XmlElement* findParametersChild (juce::XmlElement& element)
{
    for (auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (kParameterTreeId))
            return child;

    return nullptr;
}

// What the tree takes from a stored "Parameters" child: each child that names a parameter of the
// tree, the last one winning as it would in the tree itself, with its value only when that reads
// as a finite number a float can hold (anything else leaves the parameter at its default rather
// than at 0 or at a value that would pass every clamp and reach the audio). Nothing else comes
// along: unknown IDs, duplicates, other properties and nested content are not saved again.
juce::ValueTree readableParameters (const juce::XmlElement& stored, juce::AudioProcessorValueTreeState& tree)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    juce::ValueTree result { juce::Identifier (kParameterTreeId) };

    for (auto* child : stored.getChildIterator())
    {
        const auto id = child->getStringAttribute (idKey);

        if (id.isEmpty() || tree.getParameter (id) == nullptr)
            continue;

        auto entry = result.getChildWithProperty (idKey, id);

        if (! entry.isValid())
        {
            entry = juce::ValueTree (paramType);
            entry.setProperty (idKey, id, nullptr);
            result.appendChild (entry, nullptr);
        }

        const auto text = child->getStringAttribute (valueKey);
        const auto value = parseFiniteNumber (text);

        if (value.has_value() && std::abs (*value) <= (double) std::numeric_limits<float>::max())
            entry.setProperty (valueKey, text, nullptr);
        else
            entry.removeProperty (valueKey, nullptr);
    }

    return result;
}

void setNotifyingHost (juce::AudioProcessorValueTreeState& tree, const juce::String& id, float rawValue)
{
    if (auto* parameter = tree.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (rawValue));
}
} // namespace

// A non-finite normalised value passes JUCE's parameters unchecked: NaN is stored as it is (and
// turns the audio to NaN), an infinity as an end of the range. The listener ignores both and
// otherwise takes the raw value exactly as the tree's own adapter computes it.
class PluginCore::HeldValue : private juce::AudioProcessorParameter::Listener
{
public:
    HeldValue (juce::RangedAudioParameter& parameterToFollow, float initialValue)
        : parameter (parameterToFollow), value (initialValue)
    {
        parameter.addListener (this);
    }

    ~HeldValue() override { parameter.removeListener (this); }

    juce::RangedAudioParameter& parameter;
    std::atomic<float> value;

private:
    void parameterValueChanged (int, float newValue) override
    {
        if (! std::isfinite (newValue))
            return;

        const auto raw = parameter.convertFrom0to1 (parameter.getValue());

        if (std::isfinite (raw))
            value.store (raw);
    }

    void parameterGestureChanged (int, bool) override {}
};

// The tree's children start with their IDs only, and JUCE writes a child's first value without
// the undo manager (it records only changes of a value that exists). This listener records that
// first write as an undoable step of its own, whose undo sets the default, the value a child
// without one stands for.
class PluginCore::FirstValueUndo : private juce::ValueTree::Listener
{
public:
    explicit FirstValueUndo (juce::AudioProcessorValueTreeState& treeToWatch) : tree (treeToWatch)
    {
        noteChildrenWithValues();
        tree.state.addListener (this);
    }

    ~FirstValueUndo() override { tree.state.removeListener (this); }

private:
    struct FirstValue : juce::UndoableAction
    {
        FirstValue (juce::ValueTree childToUse, juce::var before, juce::var after)
            : child (std::move (childToUse)), defaultValue (std::move (before)), value (std::move (after))
        {
        }

        // In place already when first performed: setting the same value again changes nothing.
        bool perform() override
        {
            child.setProperty (valueKey(), value, nullptr);
            return true;
        }

        // Not removed again: the tree would write the default back without the undo manager
        // at its next flush, a new first value that would end the redo history.
        bool undo() override
        {
            child.setProperty (valueKey(), defaultValue, nullptr);
            return true;
        }

        int getSizeInUnits() override { return (int) sizeof (*this) + 32; }

        juce::ValueTree child;
        juce::var defaultValue, value;
    };

    static const juce::Identifier& valueKey()
    {
        static const juce::Identifier key ("value");
        return key;
    }

    static juce::String idOf (const juce::ValueTree& child) { return child.getProperty ("id").toString(); }

    void noteChildrenWithValues()
    {
        withValues.clear();
        for (const auto& child : tree.state)
            if (child.hasProperty (valueKey()))
                withValues.addIfNotAlreadyThere (idOf (child));
    }

    void valueTreePropertyChanged (juce::ValueTree& child, const juce::Identifier& property) override
    {
        if (property != valueKey() || child.getParent() != tree.state)
            return;

        const auto id = idOf (child);

        if (! child.hasProperty (valueKey()))
        {
            withValues.removeString (id);
            return;
        }

        if (withValues.contains (id))
            return;

        withValues.add (id);
        auto* parameter = tree.getParameter (id);

        // An undo or redo puts back what it recorded itself.
        if (parameter != nullptr && tree.undoManager != nullptr && ! tree.undoManager->isPerformingUndoRedo())
            tree.undoManager->perform (new FirstValue (child, parameter->convertFrom0to1 (parameter->getDefaultValue()),
                                                       child.getProperty (valueKey())));
    }

    void valueTreeRedirected (juce::ValueTree&) override { noteChildrenWithValues(); }

    juce::AudioProcessorValueTreeState& tree;
    juce::StringArray withValues; // IDs of the children that hold a value
};

// Keeps a copy of the tree's shape (each child's ID and whether it holds a value, in order), so a
// save off the message thread needs no look at the tree itself.
class PluginCore::TreeShape : private juce::ValueTree::Listener
{
public:
    explicit TreeShape (PluginCore& coreToUse) : core (coreToUse)
    {
        update();
        core.parameters.state.addListener (this);
    }

    ~TreeShape() override { core.parameters.state.removeListener (this); }

private:
    void update()
    {
        static const juce::Identifier idKey ("id"), valueKey ("value");
        const std::lock_guard<std::mutex> lock (core.shapeLock);
        core.shape.clear();

        for (const auto& child : core.parameters.state)
            core.shape.emplace_back (child.getProperty (idKey).toString(), child.hasProperty (valueKey));
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { update(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { update(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { update(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { update(); }
    void valueTreeRedirected (juce::ValueTree&) override { update(); }

    PluginCore& core;
};

// Puts a state loaded off the message thread into the tree, on the message thread.
class PluginCore::PendingApplier : public juce::AsyncUpdater
{
public:
    explicit PendingApplier (PluginCore& coreToUse) : core (coreToUse) {}
    ~PendingApplier() override { cancelPendingUpdate(); }

private:
    void handleAsyncUpdate() override { core.applyPendingState(); }

    PluginCore& core;
};

PluginCore::PluginCore (juce::AudioProcessor& processorToUse, IPluginFactory& factory)
    : processor (processorToUse),
      capabilities (factory.pluginCapabilities()),
      productInfo (factory.createProductInfo()),
      preferenceManager (productInfo),
      presetManager (productInfo, preferenceManager),
      signalChain ([&]
      {
          // Preset folders and the default preset path come before the chain exists.
          for (auto folder : { presetManager.getFactoryPresetDirectory(), presetManager.getUserPresetDirectory() })
              if (folder.getFullPathName().isEmpty() || ! folder.exists())
                  folder.createDirectory();

          presetManager.loadDefaultPreset();
          return factory.createSignalChain();
      }()),
      oversampler ((size_t) oversamplerChannels, (size_t) stagesForFactor (capabilities.oversamplingFactor),
                   juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true),
      undoManager (30000, 30),
      parameters (processor, &undoManager, juce::Identifier (kParameterTreeId), createParameterLayout()),
      stateTag (productInfo.productName.replace (" ", "_")),
      stateA (stateTag),
      stateB (stateTag)
{
    // Fresh children carry only their IDs until a value next changes; a snapshot of this state
    // therefore loads every parameter's default.
    parameters.state = juce::ValueTree (juce::Identifier (kParameterTreeId));

    saveState (&stateA, true);
    saveState (&stateB, true);

    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (auto* raw = parameters.getRawParameterValue (ranged->getParameterID()))
                heldValues.push_back (std::make_unique<HeldValue> (*ranged, raw->load()));

    if (capabilities.hasBypass)
        bypassValue = heldValue (kParameter_GlobalBypass);
    if (capabilities.hasMix)
        mixValue = heldValue (kParameter_GlobalMix);
    if (capabilities.hasInputGain)
        inputGainValue = heldValue (kParameter_GlobalInputFader);
    if (capabilities.hasOutputGain)
        outputGainValue = heldValue (kParameter_GlobalOutputVolume);

    connectModules();

    firstValueUndo = std::make_unique<FirstValueUndo> (parameters);
    treeShape = std::make_unique<TreeShape> (*this);
    pendingApplier = std::make_unique<PendingApplier> (*this);

    presetManager.addListener (this);
}

PluginCore::~PluginCore()
{
    pendingApplier.reset();
    presetManager.removeListener (this);
}

PluginCore::HeldValue* PluginCore::findHeld (const juce::String& parameterId) const noexcept
{
    for (auto& held : heldValues)
        if (held->parameter.paramID == parameterId)
            return held.get();

    return nullptr;
}

std::atomic<float>* PluginCore::heldValue (const juce::String& parameterId) const noexcept
{
    auto* held = findHeld (parameterId);
    return held != nullptr ? &held->value : nullptr;
}

void PluginCore::takeFiniteValues()
{
    for (auto& held : heldValues)
    {
        const auto raw = held->parameter.convertFrom0to1 (held->parameter.getValue());

        if (std::isfinite (raw))
            held->value.store (raw);
    }
}

int PluginCore::guiSizeIndexForPercent (double savedPercent)
{
    if (! std::isfinite (savedPercent))
        savedPercent = 100.0;

    // Within the int range before truncating: 1e300 would not convert.
    const auto v = (int) juce::jlimit (-1000.0, 1000.0, savedPercent);
    const int last = (int) vossel_EditorSizes.size() - 1;

    for (int i = 0; i <= last; ++i)
        if (vossel_EditorSizes[(size_t) i] >= v)
            return i;

    // Past the largest size: the largest choice, not an index out of range.
    return last;
}

juce::AudioProcessorValueTreeState::ParameterLayout PluginCore::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    const auto guiSize = preferenceManager.getPreference (kParameter_GlobalUISize, 100.0);
    layout.add (createChoiceParameter (kParameter_GlobalUISize, kParameter_GlobalUISize,
                                       vossel_EditorSizeNames(), guiSizeIndexForPercent (guiSize)));

    if (capabilities.hasBypass)
        layout.add (createBoolParameter (kParameter_GlobalBypass, kParameter_GlobalBypass, false));

    if (capabilities.hasMix)
    {
        layout.add (createBoolParameter (kParameter_GlobalMixLock, kParameter_GlobalMixLock, false));
        layout.add (createContinuousParameter (kParameter_GlobalMix, kParameter_GlobalMix, { 0.0f, 1.0f }, 1.0f,
                                               linear, normalisedPercent));
    }

    if (capabilities.hasInputGain)
        layout.add (createContinuousParameter (kParameter_GlobalInputFader, kParameter_GlobalInputFader,
                                               capabilities.inputGainRange, 0.0f, linear, decibel));

    if (capabilities.hasOutputGain)
        layout.add (createContinuousParameter (kParameter_GlobalOutputVolume, kParameter_GlobalOutputVolume,
                                               capabilities.outputGainRange, 0.0f, linear, decibel));

    layout.add (createBoolParameter (kParameter_GlobalAB, kParameter_GlobalAB, false));

    for (auto& module : signalChain)
    {
        auto& info = module->getModuleInfo();
        auto group = std::make_unique<juce::AudioProcessorParameterGroup> (info.moduleId, info.moduleName, ":");

        for (auto& parameter : module->getParameterList().parameters)
            group->addChild (std::move (parameter));

        layout.add (std::move (group));
    }

    return layout;
}

void PluginCore::connectModules()
{
    for (auto& module : signalChain)
    {
        auto& info = module->getModuleInfo();
        info.parameterTree = &parameters;

        std::vector<std::atomic<float>*> values;
        for (auto& parameter : module->getParameterList().parameters)
            values.push_back (heldValue (parameter->getParameterID()));
        info.parameterValues = std::move (values);

        for (auto& parameter : module->getParameterList().parameters)
            parameters.addParameterListener (parameter->getParameterID(), module.get());

        for (auto& parameter : module->getParameterList().parameters)
        {
            const auto id = parameter->getParameterID();
            if (auto* value = heldValue (id))
                module->parameterChanged (id, value->load());
        }
    }
}

//==============================================================================
void PluginCore::prepare (RenderSpec& spec)
{
    const int factor = capabilities.oversamplingFactor;
    const int blockSize = juce::jlimit (1, maxRenderPart, spec.maximumBlockSize);
    const int hostBlockSize = spec.maximumBlockSize;
    const double rate = spec.sampleRate;

    preparedBlockSize = blockSize;
    oversampler.initProcessing ((size_t) blockSize);
    oversamplerPartners.setSize (oversamplerChannels, blockSize);
    oversamplerPartners.clear();

    const int f = juce::jmax (1, factor);
    spec.maximumBlockSize = blockSize * f;
    spec.sampleRate = rate * f;

    for (auto& module : signalChain)
        module->prepare (spec);

    workBuffer.setSize (spec.numChannels, blockSize * f);
    workBuffer.clear();

    spec.maximumBlockSize = hostBlockSize;
    spec.sampleRate = rate;

    mixFader.prepare (rate);
    dryBuffer.setSize (spec.numChannels, blockSize);
    dryBuffer.clear();

    // Room for the reported latency and a block: a few kilobytes, where room for the longest
    // allowed delay took half a megabyte per instance. A host prepares again when the latency
    // changes; a latency grown past the room meanwhile is held at what it allows.
    dryDelayRing.prepare (spec.numChannels, juce::jlimit (0, maxDryDelay, getLatencyInSamples()), blockSize);

    inputFader.prepare (rate);
    outputFader.prepare (rate);
}

void PluginCore::reset()
{
    oversampler.reset();

    for (auto& module : signalChain)
        module->reset();

    mixFader.reset();
    inputFader.reset();
    outputFader.reset();

    dryDelayRing.clear();
}

int PluginCore::getLatencyInSamples()
{
    const int factor = juce::jmax (1, capabilities.oversamplingFactor);
    auto latency = (int) oversampler.getLatencyInSamples();

    for (auto& module : signalChain)
        latency += module->getModuleInfo().latencyInSamples / factor;

    return latency;
}

namespace
{
template <bool bounded>
void scrubSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const int n = juce::jmin (numSamples, buffer.getNumSamples());

    if (n <= 0 || buffer.hasBeenCleared())
        return;

    constexpr float bound = PluginCore::maxInputMagnitude;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        // Selects rather than branches, so the loop vectorises: all exponent bits set is an
        // infinity or a NaN, which becomes +0; the bound then holds the finite rest.
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, data + i, sizeof (bits));
            bits = (bits & 0x7f800000u) == 0x7f800000u ? 0u : bits;
            float x;
            std::memcpy (&x, &bits, sizeof (x));

            if constexpr (bounded)
            {
                x = x < -bound ? -bound : x;
                x = x > bound ? bound : x;
            }

            data[i] = x;
        }
    }
}
} // namespace

void PluginCore::zeroNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    scrubSamples<false> (buffer, numSamples);
}

void PluginCore::boundInputSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    scrubSamples<true> (buffer, numSamples);
}

void PluginCore::render (juce::AudioBuffer<float>& buffer, RenderInfo& info)
{
    const int total = info.numSamples;

    // One bad sample from the host would stay in the filters' and delay lines' state for good:
    // a non-finite one counts as silence, a finite one too large for the maths is held at the
    // bound, before anything sees it.
    boundInputSamples (buffer, total);

    const float bypass = bypassValue != nullptr ? bypassValue->load() : 0.0f;
    const float mix = mixValue != nullptr ? mixValue->load() : 1.0f;
    const float inputDb = (inputGainValue != nullptr && bypass == 0.0f) ? inputGainValue->load() : 0.0f;
    const float outputDb = (outputGainValue != nullptr && bypass == 0.0f) ? outputGainValue->load() : 0.0f;

    if (total <= 0 || total <= preparedBlockSize)
    {
        renderPart (buffer, 0, juce::jmax (0, total), info, bypass, mix, inputDb, outputDb);
        return;
    }

    // A block longer than prepared is rendered in parts that fit; per-sample processing makes
    // the result the same as with smaller host blocks.
    for (int start = 0; start < total; start += preparedBlockSize)
        renderPart (buffer, start, juce::jmin (preparedBlockSize, total - start), info, bypass, mix, inputDb, outputDb);

    info.numSamples = total;
}

void PluginCore::renderPart (juce::AudioBuffer<float>& whole, int startSample, int n, RenderInfo& info,
                             float bypass, float mix, float inputDb, float outputDb)
{
    const int numChannels = whole.getNumChannels();
    juce::AudioBuffer<float> buffer (whole.getArrayOfWritePointers(), numChannels, startSample, n);
    info.numSamples = n;

    const int factor = capabilities.oversamplingFactor;

    // Dry copy, before the input gain.
    dryBuffer.setSize (numChannels, n, false, false, true);
    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, n);

    inputFader.setTarget (decibelsToGain (inputDb));
    inputFader.render (buffer, info);

    if (factor > 1)
    {
        // The oversampler is built for two channels and its latency delay line takes blocks of
        // exactly that many: a mono block goes with a silent partner.
        float* channels[oversamplerChannels];
        for (int ch = 0; ch < oversamplerChannels; ++ch)
        {
            channels[ch] = ch < numChannels ? buffer.getWritePointer (ch) : oversamplerPartners.getWritePointer (ch);
            if (ch >= numChannels)
                juce::FloatVectorOperations::clear (channels[ch], n);
        }

        juce::dsp::AudioBlock<float> block (channels, (size_t) oversamplerChannels, (size_t) n);
        auto up = oversampler.processSamplesUp (block);
        info.numSamples = n * factor;

        workBuffer.setSize (numChannels, n * factor, false, false, true);
        const auto upChannels = juce::jmin ((int) up.getNumChannels(), numChannels);
        const auto upSamples = juce::jmin ((int) up.getNumSamples(), n * factor);
        for (int ch = 0; ch < upChannels; ++ch)
            workBuffer.copyFrom (ch, 0, up.getChannelPointer ((size_t) ch), upSamples);

        for (auto& module : signalChain)
            module->render (workBuffer, info);

        const auto backSamples = juce::jmin (upSamples, info.numSamples);
        for (int ch = 0; ch < upChannels; ++ch)
            juce::FloatVectorOperations::copy (up.getChannelPointer ((size_t) ch), workBuffer.getReadPointer (ch), backSamples);

        oversampler.processSamplesDown (block);
        info.numSamples = n;

        for (int ch = 0; ch < numChannels; ++ch)
            workBuffer.copyFrom (ch, 0, buffer, ch, 0, n);
    }
    else
    {
        workBuffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            workBuffer.copyFrom (ch, 0, buffer, ch, 0, n);

        for (auto& module : signalChain)
            module->render (workBuffer, info);
    }

    // Dry delay: the dry path lines up with the processed one.
    dryDelayRing.setDelay (juce::jmax (0, getLatencyInSamples()));
    dryDelayRing.process (dryBuffer.getArrayOfWritePointers(), numChannels, n);

    // Crossfade from the dry to the processed signal.
    mixFader.setTarget ((1.0f - bypass) * mix);

    for (int i = 0; i < n;)
    {
        float g;

        if (! mixFader.takeSteadyValue (n - i, g))
        {
            g = mixFader.next();

            for (int ch = 0; ch < numChannels; ++ch)
            {
                auto* out = buffer.getWritePointer (ch);
                out[i] = dryBuffer.getSample (ch, i) * (1.0f - g) + workBuffer.getSample (ch, i) * g;
            }

            ++i;
            continue;
        }

        // Constant from here on: a whole run at a time.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch);
            const auto* dry = dryBuffer.getReadPointer (ch);
            const auto* wet = workBuffer.getReadPointer (ch);

            for (int k = i; k < n; ++k)
                out[k] = dry[k] * (1.0f - g) + wet[k] * g;
        }

        break;
    }

    outputFader.setTarget (decibelsToGain (outputDb));
    outputFader.render (buffer, info);
}

//==============================================================================
void PluginCore::saveState (juce::XmlElement* element, bool withLocation) { handlePresetSave (element, withLocation); }

void PluginCore::loadState (juce::XmlElement* element, bool fromHost) { handlePresetLoad (element, fromHost); }

bool PluginCore::isTreeThread()
{
    // Without a message manager there is no editor and no message thread to hand work to.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->isThisTheMessageThread();
}

void PluginCore::handlePresetSave (juce::XmlElement* element, bool withLocation)
{
    if (element == nullptr)
        return;

    if (auto* old = findParametersChild (*element))
        element->removeChildElement (old, true);

    static const juce::Identifier idKey ("id"), valueKey ("value");
    juce::ValueTree state;

    if (isTreeThread())
    {
        applyPendingState();

        // copyState takes in changes not yet flushed, so the save holds the values of this moment:
        // the held ones, which differ from the tree's only after a host set a value that is no
        // finite number (the tree then holds NaN or an end of the range; the audio does not).
        state = parameters.copyState();

        for (auto child : state)
            if (child.hasProperty (valueKey))
                if (auto* held = heldValue (child[idKey].toString()))
                    child.setProperty (valueKey, held->load(), nullptr);
    }
    else
    {
        state = savedParametersOffTreeThread();
    }

    if (auto xml = state.createXml())
        element->addChildElement (xml.release());

    if (withLocation)
    {
        // A location that is no text would make the whole state unreadable: it is left out, and
        // the load then keeps the current location, as for an empty one.
        const auto location = presetManager.getPresetPath();

        if (isStorableText (location))
            element->setAttribute (kPresetLocation, location);
        else
            element->removeAttribute (kPresetLocation);
    }
}

juce::ValueTree PluginCore::savedParametersOffTreeThread()
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    juce::ValueTree state;

    {
        const std::lock_guard<std::mutex> lock (shapeLock);

        if (pendingState.isValid())
        {
            state = pendingState.createCopy();
        }
        else
        {
            state = juce::ValueTree (juce::Identifier (kParameterTreeId));

            for (const auto& [id, hasValue] : shape)
            {
                juce::ValueTree child (paramType);
                child.setProperty (idKey, id, nullptr);

                if (hasValue)
                    child.setProperty (valueKey, 0.0f, nullptr);

                state.appendChild (child, nullptr);
            }
        }
    }

    // The values of this moment, as the tree's flush would write them: a child without a value
    // gets one once its parameter has left the default.
    for (auto child : state)
    {
        if (auto* held = findHeld (child[idKey].toString()))
        {
            const auto value = held->value.load();
            const auto defaultValue = held->parameter.convertFrom0to1 (held->parameter.getDefaultValue());

            if (child.hasProperty (valueKey) || value != defaultValue)
                child.setProperty (valueKey, value, nullptr);
        }
    }

    return state;
}

void PluginCore::handlePresetLoad (juce::XmlElement* element, bool fromHost)
{
    if (element == nullptr)
        return;

    if (! isTreeThread())
    {
        loadOffTreeThread (*element, fromHost);
        return;
    }

    applyPendingState();

    if (auto* child = findParametersChild (*element))
    {
        auto raw = [this] (const juce::String& id)
        {
            auto* value = heldValue (id);
            return value != nullptr ? value->load() : 0.0f;
        };

        const float guiSize = raw (kParameter_GlobalUISize);
        const float bypass = (capabilities.hasBypass && raw (kParameter_GlobalBypass) != 0.0f) ? 1.0f : 0.0f;
        const float mix = capabilities.hasMix ? raw (kParameter_GlobalMix) : 1.0f;
        const bool mixLock = capabilities.hasMixLock && raw (kParameter_GlobalMixLock) != 0.0f;

        parameters.replaceState (readableParameters (*child, parameters));
        takeFiniteValues();

        if (! fromHost)
        {
            if (capabilities.hasBypass)
                setNotifyingHost (parameters, kParameter_GlobalBypass, bypass);

            if (capabilities.hasMix)
            {
                if (mixLock)
                    setNotifyingHost (parameters, kParameter_GlobalMix, mix);

                setNotifyingHost (parameters, kParameter_GlobalMixLock, mixLock ? 1.0f : 0.0f);
            }

            setNotifyingHost (parameters, kParameter_GlobalUISize, guiSize);

            // What was kept across the load goes into the tree now, so that the load leaves
            // nothing to undo, as the load itself does not.
            parameters.copyState();
            undoManager.clearUndoHistory();
            return;
        }
    }

    if (fromHost)
    {
        const auto location = element->getStringAttribute (kPresetLocation);

        if (location.isNotEmpty())
            presetManager.setPresetPath (location);
    }
}

void PluginCore::loadOffTreeThread (juce::XmlElement& element, bool fromHost)
{
    static const juce::Identifier paramType ("PARAM"), idKey ("id"), valueKey ("value");
    std::unique_lock<std::mutex> loading (offThreadLoadLock);

    if (auto* stored = findParametersChild (element))
    {
        auto loaded = readableParameters (*stored, parameters);

        // The children the tree adds for parameters the state leaves out, in the order it adds
        // them (by ID), so a save made before the tree takes the state matches one made after.
        juce::StringArray missing;
        for (auto& held : heldValues)
            if (! loaded.getChildWithProperty (idKey, held->parameter.paramID).isValid())
                missing.add (held->parameter.paramID);

        std::sort (missing.begin(), missing.end(), [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

        for (const auto& id : missing)
        {
            juce::ValueTree child (paramType);
            child.setProperty (idKey, id, nullptr);
            loaded.appendChild (child, nullptr);
        }

        if (! fromHost)
        {
            // What a preset load keeps, as on the message thread.
            auto keep = [this, &loaded] (const juce::String& id)
            {
                if (auto child = loaded.getChildWithProperty (idKey, id); child.isValid())
                    if (auto* value = heldValue (id))
                        child.setProperty (valueKey, value->load(), nullptr);
            };

            if (capabilities.hasBypass)
            {
                auto child = loaded.getChildWithProperty (idKey, kParameter_GlobalBypass);
                auto* value = heldValue (kParameter_GlobalBypass);

                if (child.isValid() && value != nullptr)
                    child.setProperty (valueKey, value->load() != 0.0f ? 1.0f : 0.0f, nullptr);
            }

            if (capabilities.hasMix)
            {
                const bool mixLock = capabilities.hasMixLock && heldValue (kParameter_GlobalMixLock) != nullptr
                                     && heldValue (kParameter_GlobalMixLock)->load() != 0.0f;

                if (mixLock)
                    keep (kParameter_GlobalMix);

                if (auto child = loaded.getChildWithProperty (idKey, kParameter_GlobalMixLock); child.isValid())
                    child.setProperty (valueKey, mixLock ? 1.0f : 0.0f, nullptr);
            }

            keep (kParameter_GlobalUISize);
        }

        // In force before the call returns: each parameter takes the value the tree would give it.
        for (auto& held : heldValues)
        {
            auto& parameter = held->parameter;
            const auto child = loaded.getChildWithProperty (idKey, parameter.paramID);
            const float target = child.hasProperty (valueKey) ? (float) child.getProperty (valueKey)
                                                               : parameter.convertFrom0to1 (parameter.getDefaultValue());

            if (auto* current = parameters.getRawParameterValue (parameter.paramID); current == nullptr || current->load() != target)
                parameter.setValueNotifyingHost (parameter.convertTo0to1 (target));
        }

        takeFiniteValues();

        const std::lock_guard<std::mutex> lock (shapeLock);
        pendingState = loaded;
    }

    if (fromHost)
    {
        const auto location = element.getStringAttribute (kPresetLocation);

        if (location.isNotEmpty())
            presetManager.setPresetPath (location);
    }

    // Posted only once the lock is free: the message thread, finding it taken, waits for this
    // post rather than trying again. Also after a load that left nothing pending, as an earlier
    // load's state may be waiting behind a try that failed during this one.
    loading.unlock();
    pendingApplier->triggerAsyncUpdate();
}

bool PluginCore::bringTreeUpToDate() { return applyPendingState(); }

bool PluginCore::applyPendingState()
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    // The message thread never waits for a load on another thread, nor tries again: that load
    // posts this once it ends.
    std::unique_lock<std::mutex> loading (offThreadLoadLock, std::try_to_lock);

    if (! loading.owns_lock())
        return false;

    juce::ValueTree next;

    {
        const std::lock_guard<std::mutex> lock (shapeLock);

        if (! pendingState.isValid())
            return true;

        next = pendingState.createCopy();
    }

    // The values in force now (the audio thread may have moved some since the load), so that
    // putting the tree in place changes no parameter.
    for (auto child : next)
    {
        if (auto* held = findHeld (child[idKey].toString()))
        {
            const auto* current = parameters.getRawParameterValue (held->parameter.paramID);
            const auto now = current != nullptr ? current->load() : held->value.load();
            const auto value = std::isfinite (now) ? now : held->value.load();
            const auto defaultValue = held->parameter.convertFrom0to1 (held->parameter.getDefaultValue());

            if (child.hasProperty (valueKey) || value != defaultValue)
                child.setProperty (valueKey, value, nullptr);
        }
    }

    // Clears the undo history too: what came before the load is not undone into it.
    parameters.replaceState (next);

    const std::lock_guard<std::mutex> lock (shapeLock);
    pendingState = juce::ValueTree();
    return true;
}
} // namespace korv
