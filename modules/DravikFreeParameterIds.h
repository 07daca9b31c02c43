#pragma once

#include <juce_core/juce_core.h>

namespace korv
{
// The product module's identity: prefix of its parameter IDs and name of its parameter group.
extern const juce::String kDravikModuleId;
extern const juce::String kDravikModuleName;

// The module's parameter IDs (module ID followed by the key), in parameter-list order.
extern const juce::String kParameter_DravRozaz;
extern const juce::String kParameter_DravStereoLink;
extern const juce::String kParameter_DravSoftClip;
extern const juce::String kParameter_DravSolo;
extern const juce::String kParameter_DravStereoMode;
extern const juce::String kParameter_DravMode;
extern const juce::String kParameter_DravAttack;
extern const juce::String kParameter_DravLowFrequency;
extern const juce::String kParameter_DravHighFrequency;
extern const juce::String kParameter_DravSmoother;
extern const juce::String kParameter_DravMix;

// Positions in the module's parameter list, and so in ModuleInfo::parameterValues.
enum DravikParameterIndex : int
{
    dravRozaz = 0,
    dravStereoLink,
    dravSoftClip,
    dravSolo,
    dravStereoMode,
    dravMode,
    dravAttack,
    dravLowFrequency,
    dravHighFrequency,
    dravSmoother,
    dravMix,
    numDravikParameters
};
} // namespace korv
