#pragma once

#include "core/CoreRecords.h"
#include "core/Parameters.h"

#include <memory>
#include <vector>

namespace korv
{
class IModule;
class IPresetManager;
class IImageManager;
class IPreferenceManager;

using SignalChain = std::vector<std::unique_ptr<IModule>>;

// The core as the processor and the editor see it.
class IPluginCore
{
public:
    virtual ~IPluginCore() = default;

    virtual void reset() = 0;
    virtual void prepare (RenderSpec& spec) = 0;
    virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;
    virtual int getLatencyInSamples() = 0;
    virtual ProductInfo& getProductInfo() = 0;
    virtual juce::AudioProcessorValueTreeState& getParameterTree() = 0;
    virtual juce::XmlElement* getAState() = 0;
    virtual juce::XmlElement* getBState() = 0;
    virtual IPresetManager& getPresetManager() = 0;
    virtual SignalChain& getSignalChain() = 0;
    virtual IImageManager& getImageManager() = 0;
    virtual IPreferenceManager& getPreferenceManager() = 0;
    virtual PluginCapabilities& getPluginCapabilities() = 0;
    virtual void saveState (juce::XmlElement* element, bool withLocation) = 0;
    virtual void loadState (juce::XmlElement* element, bool fromHost) = 0;
    virtual void handlePresetLoad (juce::XmlElement* element, bool fromHost) = 0;
    virtual void handlePresetSave (juce::XmlElement* element, bool withLocation) = 0;
    // Which A/B snapshot the editor last made active (false: A). Kept by the core so that a
    // reopened editor carries on with the same snapshot; not a parameter, not in any state.
    virtual bool isBStateActive() = 0;
    virtual void setBStateActive (bool bIsActive) = 0;
    // Called on the message thread before every undo and redo: puts a state a host restored on
    // another thread into the tree, so that no undo brings back values from before it. False while
    // such a restore still runs: the undo or redo is skipped, as that restore ends the history.
    virtual bool bringTreeUpToDate() { return true; }
};

// A product tells the core what it is through its factory.
class IPluginFactory
{
public:
    explicit IPluginFactory (juce::String versionText) : version (std::move (versionText)) {}
    virtual ~IPluginFactory() = default;

    virtual PluginCapabilities pluginCapabilities() = 0;
    virtual ProductInfo createProductInfo() = 0;
    virtual SignalChain createSignalChain() = 0;

    juce::String version;
};

// A processing module of a product's signal chain.
class IModule : public juce::AudioProcessorValueTreeState::Listener
{
public:
    ~IModule() override = default;

    void parameterChanged (const juce::String&, float) override {}
    virtual ModuleInfo& getModuleInfo() = 0;
    virtual ParameterList getParameterList() = 0;
    virtual void reset() = 0;
    virtual void prepare (RenderSpec& spec) = 0;
    virtual void render (juce::AudioBuffer<float>& buffer, RenderInfo& info) = 0;
};

class PresetManagerListener
{
public:
    virtual ~PresetManagerListener() = default;

    virtual void handlePresetLoad (juce::XmlElement* element, bool fromHost) = 0;
    virtual void handlePresetSave (juce::XmlElement* element, bool withLocation) = 0;
};

class IPreferenceManagerListener
{
public:
    virtual ~IPreferenceManagerListener() = default;

    virtual void preferenceChanged() = 0;
};
} // namespace korv
