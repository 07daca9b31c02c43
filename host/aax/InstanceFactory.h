#pragma once

#include "host/aax/AaxInterface.h"
#include "host/aax/Registration.h"

namespace korv::aax
{
// Counts the library's objects that a host still holds, so the library can tell the host
// whether it may be unloaded.
struct LiveObject
{
    LiveObject();
    LiveObject (const LiveObject&);
    ~LiveObject();
    LiveObject& operator= (const LiveObject&) = default;
};

int numLiveObjects();

// Makes one wrapped processor per call, for the native or the offline plug-in ID of a
// configuration the processor accepts.
class InstanceFactory final : public IInstanceFactory
{
public:
    explicit InstanceFactory (ProcessorFactory factory) : makeProcessorFunction (factory) {}

    void release() override { delete this; }
    Result createInstance (FourCharCode pluginTypeId, IPluginInstance** instance) override;

private:
    LiveObject liveObject;
    ProcessorFactory makeProcessorFunction;
};

// The effect-parameter creation procedure for one processor factory: what a class factory for
// that processor makes, without the class factory.
template <ProcessorFactory factory>
Result createEffectParameters (FourCharCode pluginTypeId, IPluginInstance** instance)
{
    return InstanceFactory (factory).createInstance (pluginTypeId, instance);
}
} // namespace korv::aax
