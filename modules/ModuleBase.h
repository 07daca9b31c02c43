#pragma once

#include "core/CoreInterfaces.h"

namespace korv
{
// Common base of processing modules: owns the record through which the core and the module
// exchange the parameter tree, the raw parameter values and the latency.
class ModuleBase : public IModule
{
public:
    ModuleBase (juce::String moduleId, juce::String moduleName);
    ~ModuleBase() override = default;

    ModuleInfo& getModuleInfo() override;

protected:
    ModuleInfo moduleInfo;
};
} // namespace korv
