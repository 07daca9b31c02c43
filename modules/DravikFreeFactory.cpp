/*
 * Gives the core this product's fixed capabilities, its product info and a chain holding one
 * module. The version text passed at construction is both stored and split into major, minor and
 * patch numbers.
 */
#include "modules/DravikFreeFactory.h"

#include "modules/DravikFreeModule.h"

namespace korv
{
DravikFreeFactory::DravikFreeFactory (juce::String versionText)
    : IPluginFactory (std::move (versionText))
{
}

PluginCapabilities DravikFreeFactory::pluginCapabilities()
{
    PluginCapabilities capabilities;
    // No preset bar and no global mix or mix lock. Bypass and both gains are on, each gain limited
    // to -15 to 15.
    capabilities.hasPresetBar = false;
    capabilities.hasBypass = true;
    capabilities.hasMix = false;
    capabilities.hasMixLock = false;
    capabilities.hasOutputGain = true;
    capabilities.outputGainRange = { -15.0f, 15.0f };
    capabilities.hasInputGain = true;
    capabilities.inputGainRange = { -15.0f, 15.0f };
    capabilities.oversamplingFactor = 1;
    return capabilities;
}

ProductInfo DravikFreeFactory::createProductInfo()
{
    ProductInfo info;
    info.company = JucePlugin_Manufacturer;
    info.productName = "Dravik";
    info.version = version;
    info.presetExtension = "kv";
    info.defaultPresetPath = "Default/Default Preset";

    // A dot inside double quotes does not split; missing numbers read as 0.
    juce::StringArray numbers;
    // "1.4.2" gives 1, 4 and 2. "1.4" leaves numbers[2] empty, and getIntValue reads that as 0.
    numbers.addTokens (version, ".", "\"");
    info.major = numbers[0].getIntValue();
    info.minor = numbers[1].getIntValue();
    info.patch = numbers[2].getIntValue();
    return info;
}

SignalChain DravikFreeFactory::createSignalChain()
{
    SignalChain chain;
    // The chain holds its module by unique_ptr, so ownership moves to whoever receives the
    // returned chain.
    chain.push_back (std::make_unique<DravikFreeModule>());
    return chain;
}
} // namespace korv
