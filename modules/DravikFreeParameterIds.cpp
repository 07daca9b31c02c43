/*
 * Defines the Dravik module's name, its ID and its parameter IDs, each ID being the module ID with
 * a key appended: "Drav" and "Rozaz" give "DravRozaz".
 */
#include "modules/DravikFreeParameterIds.h"

namespace korv
{
// Defined in one translation unit, in this order, so each ID is built after the module ID.
const juce::String kDravikModuleId { "Drav" };
const juce::String kDravikModuleName { "Dravik" };

// Within this unit these initializers run in definition order, so each one reads a built
// kDravikModuleId; static initializers in other units cannot count on that order.
const juce::String kParameter_DravRozaz { kDravikModuleId + "Rozaz" };
const juce::String kParameter_DravStereoLink { kDravikModuleId + "StereoLink" };
const juce::String kParameter_DravSoftClip { kDravikModuleId + "SoftClip" };
const juce::String kParameter_DravSolo { kDravikModuleId + "Solo" };
const juce::String kParameter_DravStereoMode { kDravikModuleId + "StereoMode" };
const juce::String kParameter_DravMode { kDravikModuleId + "Mode" };
const juce::String kParameter_DravAttack { kDravikModuleId + "Attack" };
const juce::String kParameter_DravLowFrequency { kDravikModuleId + "LowFrequency" };
const juce::String kParameter_DravHighFrequency { kDravikModuleId + "HighFrequency" };
const juce::String kParameter_DravSmoother { kDravikModuleId + "Smoother" };
const juce::String kParameter_DravMix { kDravikModuleId + "Mix" };
} // namespace korv
