// The library's exported entry points. Everything else in the library stays hidden, so the
// copy of JUCE inside it never meets a host's own.

#include "host/aax/AaxInterface.h"
#include "host/aax/EditorView.h"
#include "host/aax/InstanceFactory.h"
#include "host/aax/PluginIdentity.h"
#include "host/aax/Registration.h"

#include <juce_audio_processors/juce_audio_processors.h>   // declares createPluginFilter


// C linkage keeps the names unmangled, and default visibility exports these functions even when
// the rest of the library is built hidden.
#define DRAVIK_AAX_EXPORT extern "C" __attribute__ ((visibility ("default")))

using korv::aax::Result;

// Describes the one effect built from createPluginFilter. Its creation procedures are the editor
// view and the instance maker for that same factory.
DRAVIK_AAX_EXPORT Result GetEffectDescriptions (korv::aax::ICollection* collection)
{
    return korv::aax::describeEffect (collection, &createPluginFilter,
                                     korv::aax::creationProceduresFor<&createPluginFilter>());
}

DRAVIK_AAX_EXPORT Result ACFStartup()
{
    // Counted by JUCE: each startup needs its shutdown.
    juce::initialiseJuce_GUI();
    return korv::aax::kOk;
}

DRAVIK_AAX_EXPORT Result ACFShutdown()
{
    // Balances the count raised by ACFStartup.
    juce::shutdownJuce_GUI();
    return korv::aax::kOk;
}

DRAVIK_AAX_EXPORT Result ACFGetSDKVersion (std::uint64_t* version)
{
    if (version == nullptr)
        return korv::aax::kErrorInvalidArgument;
    *version = korv::aax::kInterfaceVersion;
    return korv::aax::kOk;
}

DRAVIK_AAX_EXPORT Result ACFRegisterPlugin (korv::aax::ICollection* collection)
{
    // Registration goes through the same description path as GetEffectDescriptions.
    return GetEffectDescriptions (collection);
}

DRAVIK_AAX_EXPORT Result ACFRegisterComponent (korv::aax::IClassRegistry* registry)
{
    if (registry == nullptr)
        return korv::aax::kErrorNullObject;
    // The class ID is the effect ID followed by ".instance", and the class name is the plug-in
    // name followed by " instance".
    const auto name = juce::String (korv::aax::identity::pluginName) + " instance";
    return registry->registerClass (korv::aax::identity::instanceClassId().toRawUTF8(), name.toRawUTF8());
}

DRAVIK_AAX_EXPORT Result ACFGetClassFactory (const char* classId, korv::aax::IInstanceFactory** factory)
{
    if (factory == nullptr)
        return korv::aax::kErrorInvalidArgument;
    *factory = nullptr;
    // Only the one instance class is served. Any other ID, or a null one, leaves *factory null.
    if (classId == nullptr || korv::aax::identity::instanceClassId() != juce::String::fromUTF8 (classId))
        return korv::aax::kErrorUnknownClass;

    *factory = new korv::aax::InstanceFactory (&createPluginFilter);
    return korv::aax::kOk;
}

DRAVIK_AAX_EXPORT Result ACFCanUnloadNow()
{
    // Unloading is allowed only when every LiveObject has been destroyed, such as those inside
    // factories and views.
    return korv::aax::numLiveObjects() == 0 ? korv::aax::kOk : korv::aax::kErrorBusy;
}
