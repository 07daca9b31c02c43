#pragma once

#include "core/CoreInterfaces.h"
#include "core/DelayRing.h"
#include "core/GainFader.h"
#include "core/ImageManager.h"
#include "core/PreferenceManager.h"
#include "core/PresetManager.h"

#include <juce_dsp/juce_dsp.h>

#include <mutex>
#include <utility>
#include <vector>

namespace korv
{
// The framework core: parameter tree, global gains and bypass, oversampling around the product's
// module chain, the latency-matched dry path, state and the A/B snapshots.
class PluginCore : public IPluginCore, public PresetManagerListener
{
public:
    PluginCore (juce::AudioProcessor& processor, IPluginFactory& factory);
    ~PluginCore() override;

    void reset() override;
    void prepare (RenderSpec& spec) override;
    void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) override;
    int getLatencyInSamples() override;
    ProductInfo& getProductInfo() override { return productInfo; }
    juce::AudioProcessorValueTreeState& getParameterTree() override { return parameters; }
    juce::XmlElement* getAState() override { return &stateA; }
    juce::XmlElement* getBState() override { return &stateB; }
    IPresetManager& getPresetManager() override { return presetManager; }
    SignalChain& getSignalChain() override { return signalChain; }
    IImageManager& getImageManager() override { return imageManager; }
    IPreferenceManager& getPreferenceManager() override { return preferenceManager; }
    PluginCapabilities& getPluginCapabilities() override { return capabilities; }
    void saveState (juce::XmlElement* element, bool withLocation) override;
    void loadState (juce::XmlElement* element, bool fromHost) override;
    void handlePresetLoad (juce::XmlElement* element, bool fromHost) override;
    void handlePresetSave (juce::XmlElement* element, bool withLocation) override;
    bool isBStateActive() override { return bStateActive; }
    void setBStateActive (bool bIsActive) override { bStateActive = bIsActive; }
    bool bringTreeUpToDate() override;

    // Index of the GUI-size choice for a saved size in percent (past the last choice: the last).
    static int guiSizeIndexForPercent (double savedPercent);

    // Sets every infinite or NaN sample among the first numSamples of each channel to 0, in one
    // pass without branches.
    static void zeroNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Largest input magnitude render passes on: 240 dB above full scale, beyond any real signal
    // (integer-scaled audio included), yet small enough that no stage overflows at the highest
    // input gain. With the gain at +15 dB (5.62), the four-times up pass (at most 6.2 times its
    // input, 11 times inside a pair sum), the band split (at most 4.1), both shapers (at most
    // 22.5 dB each) and the saturation, the clipper sees at most about 2.4e16, whose square stays
    // far below the float limit of 3.4e38; the envelopes' ratio and level maths likewise.
    static constexpr float maxInputMagnitude = 1.0e12f;

    // What render does first: zeroNonFiniteSamples, and finite samples beyond
    // maxInputMagnitude held at it. Samples within the bound keep their bits.
    static void boundInputSamples (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    // Largest host block the core handles in one piece; longer blocks are rendered in parts.
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    // Tag of the element that wraps a saved state: the product name with spaces as underscores.
    const juce::String& getStateTag() const noexcept { return stateTag; }

private:
    juce::AudioProcessor& processor;
    PluginCapabilities capabilities;
    ProductInfo productInfo;
    PreferenceManager preferenceManager;
    PresetManager presetManager;
    SignalChain signalChain;
    ImageManager imageManager;
    juce::dsp::Oversampling<float> oversampler;
    GainFader mixFader;
    GainFader inputFader;
    GainFader outputFader;
    juce::AudioBuffer<float> workBuffer;
    juce::AudioBuffer<float> dryBuffer;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    const juce::String stateTag;
    juce::XmlElement stateA;
    juce::XmlElement stateB;
    DelayRing dryDelayRing;
    int maxDryDelay = 44100;

    // What the audio and the core read of each parameter: its raw value, except that a value a
    // host sets that is no finite number leaves the last finite one in place.
    class HeldValue;
    std::vector<std::unique_ptr<HeldValue>> heldValues;
    std::atomic<float>* heldValue (const juce::String& parameterId) const noexcept;

    HeldValue* findHeld (const juce::String& parameterId) const noexcept;
    // Sets every held value to its parameter's, where that is a finite number: a load can leave a
    // parameter at the value it had, which sends no notification.
    void takeFiniteValues();

    // Puts the first value each parameter takes in the tree into the undo manager too.
    class FirstValueUndo;
    std::unique_ptr<FirstValueUndo> firstValueUndo;

    // A host may save or restore state on any thread, also while the editor is open. The tree and
    // its undo history are touched on the message thread only: off it, a load sets the parameters
    // at once and leaves its tree for the message thread to put in place, and a save is made of
    // the tree's shape (or the tree still to be put in place) and the held values.
    class TreeShape;
    class PendingApplier;
    std::mutex shapeLock; // guards shape and pendingState; held only to copy them
    std::vector<std::pair<juce::String, bool>> shape; // the tree's children in order: ID, holds a value
    juce::ValueTree pendingState;
    // Loads off the message thread one at a time, never while the message thread puts one in place.
    // The message thread only tries it; a load posts the PendingApplier after releasing it.
    std::mutex offThreadLoadLock;
    std::unique_ptr<TreeShape> treeShape;
    std::unique_ptr<PendingApplier> pendingApplier;

    static bool isTreeThread();
    void loadOffTreeThread (juce::XmlElement& element, bool fromHost);
    // False while a load on another thread holds offThreadLoadLock: nothing was put in place.
    bool applyPendingState();
    juce::ValueTree savedParametersOffTreeThread();

    // Held values of the global parameters, looked up once here rather than by ID every block.
    std::atomic<float>* bypassValue = nullptr;
    std::atomic<float>* mixValue = nullptr;
    std::atomic<float>* inputGainValue = nullptr;
    std::atomic<float>* outputGainValue = nullptr;
    int preparedBlockSize = 0;
    bool bStateActive = false;
    // Silent channels that fill up a block of fewer than the oversampler's two.
    juce::AudioBuffer<float> oversamplerPartners;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void connectModules();
    void renderPart (juce::AudioBuffer<float>& buffer, int startSample, int numSamples, RenderInfo& info,
                     float bypass, float mix, float inputDb, float outputDb);
};
} // namespace korv
