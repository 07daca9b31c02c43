/*
 * Test doubles that let PluginCore be built and driven without a real product. TestFactory gives
 * the core a capability set, product info and a chain of DelayModule instances, and keeps a raw
 * pointer to each module so tests can inspect or change them after the chain is handed over.
 * DelayModule delays audio through a ring buffer sized in prepare, and records the rate, block
 * size, resets and parameter changes it receives. CoreFixture owns a BareProcessor and the
 * PluginCore built on it from a factory that the caller keeps alive, and reads or sets parameters
 * by ID in raw units.
 */
#pragma once

#include "core/CoreInterfaces.h"
#include "core/GlobalIds.h"
#include "core/PluginCore.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dravik::test
{
// Delays its input by a declared latency (counted at the rate it renders at) and records what
// the core gave it.
class DelayModule : public korv::IModule
{
public:
    // The ID is both the prefix of the parameter IDs and the module ID, and the name adds "
    // module"; tests read these back as the parameter group's ID and name.
    DelayModule (juce::String id, int latencySamples) : latency (latencySamples)
    {
        info.moduleId = id;
        info.moduleName = id + " module";
    }

    ModuleInfo& getModuleInfo() override { return info; }

    korv::ParameterList getParameterList() override
    {
        korv::ParameterList list;
        list.add (korv::createContinuousParameter (info.moduleId + "Amount", "Amount", { 0.0f, 1.0f }, 0.25f,
                                                   korv::linear, korv::normalisedPercent));
        list.add (korv::createBoolParameter (info.moduleId + "Switch", "Switch", false));
        return list;
    }

    void reset() override
    {
        ring.clear();
        pos = 0;
        ++resets;
    }

    void prepare (korv::RenderSpec& spec) override
    {
        preparedRate = spec.sampleRate;
        preparedBlock = spec.maximumBlockSize;
        info.latencyInSamples = latency;
        // The ring keeps at least one sample even at latency 0, where render returns before
        // touching it.
        ring.setSize (2, juce::jmax (1, latency));
        ring.clear();
        pos = 0;
    }

    void render (juce::AudioBuffer<float>& buffer, korv::RenderInfo& renderInfo) override
    {
        lastNumSamples = renderInfo.numSamples;
        if (latency == 0)
            return;

        // Each sample is swapped with the ring slot at pos, so the output is the input from
        // latency samples earlier. For example, with latency 3 the output is 0, 0, 0, x0, x1, and
        // so on, after a prepare or reset.
        for (int i = 0; i < renderInfo.numSamples; ++i)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            {
                const float in = buffer.getSample (ch, i);
                buffer.setSample (ch, i, ring.getSample (ch, pos));
                ring.setSample (ch, pos, in);
            }
            // pos wraps at latency, not at the ring's size; the two match only because prepare
            // sizes the ring from latency, so a new latency needs a prepare before the next
            // render.
            pos = (pos + 1) % latency;
        }
    }

    // Records entries such as "M0Amount=0.25", so tests can check which values arrived and in what
    // form.
    void parameterChanged (const juce::String& id, float value) override { changes.add (id + "=" + juce::String (value)); }

    // Public and not const, so a test can change it and prepare again to simulate a module whose
    // latency changes.
    int latency;
    ModuleInfo info;
    juce::AudioBuffer<float> ring;
    int pos = 0;
    double preparedRate = 0.0;
    int preparedBlock = 0;
    int lastNumSamples = -1;
    int resets = 0;
    juce::StringArray changes;
};

struct TestFactory : public korv::IPluginFactory
{
    TestFactory() : korv::IPluginFactory ("2.3.4")
    {
        caps.hasBypass = true;
        caps.hasInputGain = true;
        caps.hasOutputGain = true;
        caps.inputGainRange = { -15.0f, 15.0f };
        caps.outputGainRange = { -15.0f, 15.0f };
    }

    PluginCapabilities pluginCapabilities() override { return caps; }

    ProductInfo createProductInfo() override
    {
        ProductInfo info;
        info.company = "TestMaker";
        info.productName = "Test Product";
        info.version = version;
        info.presetExtension = "kv";
        info.defaultPresetPath = "Default/Default Preset";
        info.major = 2;
        info.minor = 3;
        info.patch = 4;
        return info;
    }

    korv::SignalChain createSignalChain() override
    {
        korv::SignalChain chain;
        for (auto latency : moduleLatencies)
        {
            // Module IDs follow chain position (M0, M1, …). The kept pointer stays usable only
            // while whoever owns the moved module keeps it alive.
            auto module = std::make_unique<DelayModule> ("M" + juce::String (chain.size()), latency);
            modules.push_back (module.get());
            chain.push_back (std::move (module));
        }
        return chain;
    }

    PluginCapabilities caps;
    // One zero-latency module unless a test says otherwise; an empty list gives an empty chain.
    std::vector<int> moduleLatencies { 0 };
    std::vector<DelayModule*> modules;
};

// A core on a bare processor, built from a test factory.
struct CoreFixture
{
    // processor is declared before core, so it is constructed first and exists when the core is
    // built on it.
    explicit CoreFixture (TestFactory& f) : factory (f), core (processor, factory) {}

    float raw (const juce::String& id) { return core.getParameterTree().getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float rawValue)
    {
        auto* p = core.getParameterTree().getParameter (id);
        // Converts the raw value into the 0..1 form the parameter takes, then notifies the way a
        // host change would.
        p->setValueNotifyingHost (p->convertTo0to1 (rawValue));
    }

    TestFactory& factory;
    BareProcessor processor;
    korv::PluginCore core;
};
} // namespace dravik::test
