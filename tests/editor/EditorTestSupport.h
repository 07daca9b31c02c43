#pragma once

#include "core/GlobalIds.h"
#include "core/IPreferenceManager.h"
#include "plugin/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "modules/DravikFreeFactory.h"
#include "platform/OpenUrl.h"
#include "support/BareProcessor.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace dravik::test
{
inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// Sets a parameter by its real value, as a host would.
inline void setRaw (korv::IPluginCore& core, const juce::String& id, float value)
{
    auto* parameter = core.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline float raw (korv::IPluginCore& core, const juce::String& id)
{
    return core.getParameterTree().getRawParameterValue (id)->load();
}

// The product with the preset row turned on (it keeps the bypass the panel reads).
class PresetBarFactory : public korv::DravikFreeFactory
{
public:
    PluginCapabilities pluginCapabilities() override
    {
        auto capabilities = korv::DravikFreeFactory::pluginCapabilities();
        capabilities.hasPresetBar = true;
        return capabilities;
    }
};

// A core of the product, on a bare processor, with or without the preset row.
struct CoreOnly
{
    explicit CoreOnly (bool presetBar = false)
        : factory (presetBar ? std::unique_ptr<korv::DravikFreeFactory> (new PresetBarFactory())
                             : std::make_unique<korv::DravikFreeFactory>()),
          core (processor, *factory)
    {
    }

    BareProcessor processor;
    std::unique_ptr<korv::DravikFreeFactory> factory;
    korv::PluginCore core;
};

// The real processor and, on demand, its editor.
struct EditorFixture
{
    DravikAudioProcessor processor;

    std::unique_ptr<DravikAudioProcessorEditor> open()
    {
        return std::unique_ptr<DravikAudioProcessorEditor> (
            dynamic_cast<DravikAudioProcessorEditor*> (processor.createEditor()));
    }
};

// Records every program start instead of running it.
struct RecordingLauncher
{
    juce::Array<juce::StringArray> starts;
    korv::platform::ScopedLauncher scope { [this] (const juce::StringArray& arguments)
                                           {
                                               starts.add (arguments);
                                               return true;
                                           } };
};

// Renders a component, children included, into an image of its own size.
inline juce::Image render (juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}
} // namespace dravik::test
