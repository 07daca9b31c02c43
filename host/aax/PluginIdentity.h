#pragma once

// The identity the host registers, taken from the plug-in settings of the build (the same
// settings the LV2, VST3 and Standalone wrappers are made from), so each value exists once.

#include "host/aax/AaxInterface.h"

#include <juce_core/juce_core.h>

namespace korv::aax::identity
{
inline constexpr const char* effectId = JUCE_STRINGIFY (JucePlugin_AAXIdentifier);
inline constexpr const char* pluginName = JucePlugin_Name;
inline constexpr const char* description = JucePlugin_Desc;
inline constexpr const char* manufacturer = JucePlugin_Manufacturer;
inline constexpr FourCharCode manufacturerId = JucePlugin_AAXManufacturerCode;
inline constexpr FourCharCode productId = JucePlugin_AAXProductId;
inline constexpr std::uint32_t category = JucePlugin_AAXCategory;
inline constexpr std::uint32_t versionCode = JucePlugin_VersionCode;
inline constexpr bool canBypass = ! JucePlugin_AAXDisableBypass;
inline constexpr bool supportsMultiMono = ! JucePlugin_AAXDisableMultiMono;

// The one class the library makes: the per-instance wrapper.
inline juce::String instanceClassId() { return juce::String (effectId) + ".instance"; }

// The state chunk's ID.
inline constexpr FourCharCode stateChunkId = fourCharCode ("juce");

// The wrapper's own bypass parameter, published besides the processor's.
inline constexpr const char* masterBypassId = "MasterBypassID";
inline constexpr const char* masterBypassName = "Master Bypass";
} // namespace korv::aax::identity
