/*
 * Counts live library objects and builds the per-instance wrapper for a requested plug-in type ID.
 * createInstance makes a fresh processor and walks the configurations it supports. The first
 * configuration whose native or other ID matches fixes the layout, and a match on the other ID
 * marks the instance offline.
 */
#include "host/aax/InstanceFactory.h"

#include "host/aax/PluginInstance.h"

#include <atomic>

namespace korv::aax
{
namespace
{
std::atomic<int> liveObjects { 0 };
}

LiveObject::LiveObject() { ++liveObjects; }
// A copy is one more object to count, while assignment leaves the count unchanged.
LiveObject::LiveObject (const LiveObject&) { ++liveObjects; }
LiveObject::~LiveObject() { --liveObjects; }

int numLiveObjects() { return liveObjects.load(); }

Result InstanceFactory::createInstance (FourCharCode pluginTypeId, IPluginInstance** instance)
{
    if (instance == nullptr)
        return kErrorInvalidArgument;
    *instance = nullptr;

    auto processor = makeProcessor (makeProcessorFunction);
    if (processor == nullptr)
        return kErrorNullObject;

    for (const auto& config : supportedConfigurations (*processor, nullptr))
    {
        const bool native = config.nativeId == pluginTypeId;
        if (! native && config.audioSuiteId != pluginTypeId)
            continue;

        const auto layout = layoutFor (*processor, config.input, config.output);
        if (layout.getMainInputChannels() != layout.getMainOutputChannels())
            return kErrorUnsupportedLayout;

        *instance = new PluginInstance (std::move (processor), config, ! native);
        return kOk;
    }

    // No configuration carried the requested ID.
    return kErrorInvalidArgument;
}
} // namespace korv::aax
