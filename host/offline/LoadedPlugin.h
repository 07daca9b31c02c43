#pragma once

// Loads the registration library the way a host does: dlopen, then only its exported entry
// points.

#include "host/aax/AaxInterface.h"

#include <memory>
#include <string>

namespace korv::offline
{
struct Releaser
{
    template <typename T>
    void operator() (T* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

using InstancePtr = std::unique_ptr<aax::IPluginInstance, Releaser>;
using FactoryPtr = std::unique_ptr<aax::IInstanceFactory, Releaser>;

class LoadedPlugin
{
public:
    // Nothing and a one-line reason when the file is no such library.
    static std::unique_ptr<LoadedPlugin> load (const std::string& path, std::string& error);

    // Shuts the library down; unloads it only when it says nothing of it is still alive.
    ~LoadedPlugin();

    LoadedPlugin (const LoadedPlugin&) = delete;
    LoadedPlugin& operator= (const LoadedPlugin&) = delete;

    aax::Result registerPlugin (aax::ICollection& collection) const { return registerPluginEntry (&collection); }
    aax::Result describeEffects (aax::ICollection& collection) const { return describeEntry (&collection); }
    aax::Result registerComponents (aax::IClassRegistry& registry) const { return registerComponentEntry (&registry); }
    aax::Result canUnloadNow() const { return canUnloadEntry(); }
    std::uint64_t interfaceVersion() const;

    FactoryPtr getFactory (const std::string& classId, aax::Result& result) const;

private:
    LoadedPlugin() = default;

    void* handle = nullptr;
    bool started = false;
    ACFStartupFunction startupEntry = nullptr;
    ACFShutdownFunction shutdownEntry = nullptr;
    ACFGetSDKVersionFunction versionEntry = nullptr;
    ACFRegisterPluginFunction registerPluginEntry = nullptr;
    ACFRegisterComponentFunction registerComponentEntry = nullptr;
    ACFGetClassFactoryFunction classFactoryEntry = nullptr;
    ACFCanUnloadNowFunction canUnloadEntry = nullptr;
    GetEffectDescriptionsFunction describeEntry = nullptr;
};
} // namespace korv::offline
