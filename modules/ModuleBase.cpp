/*
 * Stores the module's ID and name in the ModuleInfo record that getModuleInfo returns by
 * reference.
 */
#include "modules/ModuleBase.h"

namespace korv
{
ModuleBase::ModuleBase (juce::String moduleId, juce::String moduleName)
{
    moduleInfo.moduleId = std::move (moduleId);
    moduleInfo.moduleName = std::move (moduleName);
}

ModuleInfo& ModuleBase::getModuleInfo()
{
    return moduleInfo;
}
} // namespace korv
