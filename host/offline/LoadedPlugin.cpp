#include "host/offline/LoadedPlugin.h"

#include "host/offline/OutsideFile.h"

#include <dlfcn.h>

namespace korv::offline
{
namespace
{
template <typename Function>
bool resolve (void* handle, const char* name, Function& function, std::string& error)
{
    function = reinterpret_cast<Function> (dlsym (handle, name));
    if (function == nullptr && error.empty())
        error = std::string ("the library exports no ") + name;
    return function != nullptr;
}

// The plug-in as hosts of another format load it, from the same build: its missing entry points
// would mean nothing to a user, so it is named for what it is, with the library to give instead.
std::string anotherFormat (const std::string& path, const char* format)
{
    return path + " is the installed " + format + " plug-in, for hosts, not the library this program loads; give --plugin"
         + " the Dravik-Free.so in the AAX folder of a build (this program's build made " DRAVIK_DEFAULT_PLUGIN_PATH ")";
}
} // namespace

std::unique_ptr<LoadedPlugin> LoadedPlugin::load (const std::string& givenPath, std::string& error)
{
    error.clear();

    // A name without a slash would be looked up on the loader's search path, not here; a FIFO
    // would block the loader's open.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (givenPath));
    const auto path = file.getFullPathName().toStdString();
    if (file.isDirectory() && (file.hasFileExtension ("lv2") || file.hasFileExtension ("vst3")))
    {
        error = anotherFormat (path, file.hasFileExtension ("lv2") ? "LV2" : "VST3");
        return {};
    }
    if (const auto problem = whyNotARegularFile (file))
    {
        error = *problem == doesNotExist ? "no plug-in library at " + path : "the plug-in library " + path + " " + *problem;
        return {};
    }

    std::unique_ptr<LoadedPlugin> plugin (new LoadedPlugin());
    plugin->handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin->handle == nullptr)
    {
        // The loader's reason starts with the path, which the line names already.
        const char* loaderReason = dlerror();
        std::string reason = loaderReason != nullptr ? loaderReason : "";
        if (reason.rfind (path + ": ", 0) == 0)
            reason = reason.substr (path.size() + 2);
        error = path + " is not a loadable plug-in library" + (reason.empty() ? std::string() : " (" + reason + ")");
        return {};
    }

    auto* p = plugin.get();
    if (dlsym (p->handle, "ACFStartup") == nullptr)
    {
        if (dlsym (p->handle, "lv2_descriptor") != nullptr)
            error = anotherFormat (path, "LV2");
        else if (dlsym (p->handle, "GetPluginFactory") != nullptr)
            error = anotherFormat (path, "VST3");
        if (! error.empty())
            return {};
    }
    resolve (p->handle, "ACFStartup", p->startupEntry, error);
    resolve (p->handle, "ACFShutdown", p->shutdownEntry, error);
    resolve (p->handle, "ACFGetSDKVersion", p->versionEntry, error);
    resolve (p->handle, "ACFRegisterPlugin", p->registerPluginEntry, error);
    resolve (p->handle, "ACFRegisterComponent", p->registerComponentEntry, error);
    resolve (p->handle, "ACFGetClassFactory", p->classFactoryEntry, error);
    resolve (p->handle, "ACFCanUnloadNow", p->canUnloadEntry, error);
    resolve (p->handle, "GetEffectDescriptions", p->describeEntry, error);
    if (! error.empty())
    {
        error = path + ": " + error;
        return {};
    }

    std::uint64_t version = 0;
    if (p->versionEntry (&version) != aax::kOk || (version >> 32) != (aax::kInterfaceVersion >> 32))
    {
        error = path + ": the library speaks another version of the plug-in interface";
        return {};
    }

    if (p->startupEntry() != aax::kOk)
    {
        error = path + ": the library did not start";
        return {};
    }

    p->started = true;
    return plugin;
}

LoadedPlugin::~LoadedPlugin()
{
    if (started)
        shutdownEntry();

    // A library with live objects stays loaded: unloading it would pull code from under them.
    if (handle != nullptr && (canUnloadEntry == nullptr || canUnloadEntry() == aax::kOk))
        dlclose (handle);
}

std::uint64_t LoadedPlugin::interfaceVersion() const
{
    std::uint64_t version = 0;
    versionEntry (&version);
    return version;
}

FactoryPtr LoadedPlugin::getFactory (const std::string& classId, aax::Result& result) const
{
    aax::IInstanceFactory* factory = nullptr;
    result = classFactoryEntry (classId.c_str(), &factory);
    return FactoryPtr (result == aax::kOk ? factory : nullptr);
}
} // namespace korv::offline
