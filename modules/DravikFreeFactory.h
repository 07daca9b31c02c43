#pragma once

#include "core/CoreInterfaces.h"

namespace korv
{
// What this product asks of the core: bypass and input/output gain, no global mix or
// oversampling (the module oversamples by itself), and a chain of one DravikFreeModule.
class DravikFreeFactory : public IPluginFactory
{
public:
    explicit DravikFreeFactory (juce::String versionText = JucePlugin_VersionString);

    PluginCapabilities pluginCapabilities() override;
    ProductInfo createProductInfo() override;
    SignalChain createSignalChain() override;
};
} // namespace korv
