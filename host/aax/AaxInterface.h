#pragma once

// The contract between the registration library and a host that loads it.
//
// The library is loaded with dlopen and carries its own copy of JUCE, so nothing that crosses
// this line may be a JUCE or standard-library type: plain abstract classes, fixed-width numbers
// and C strings only. Every object is destroyed by the side that created it (release()).

#include <cstdint>

namespace korv::aax
{
using Result = std::int32_t;
using FourCharCode = std::uint32_t;

inline constexpr Result kOk = 0;
inline constexpr Result kErrorNullObject = -20004;       // a required object was not handed out
inline constexpr Result kErrorInvalidArgument = -21001;
inline constexpr Result kErrorUnknownParameter = -21002;
inline constexpr Result kErrorUnknownChunk = -21003;
inline constexpr Result kErrorNotInitialised = -21004;
inline constexpr Result kErrorUnknownClass = -21005;
inline constexpr Result kErrorBusy = -21006;             // objects of the library are still alive
inline constexpr Result kErrorUnsupportedLayout = -21007;
inline constexpr Result kErrorNoEditor = -21008;          // the processor makes no editor

// Version of this contract, answered by ACFGetSDKVersion: major in the upper 32 bits.
inline constexpr std::uint64_t kInterfaceVersion = (std::uint64_t { 2 } << 32) | 0u;

constexpr FourCharCode fourCharCode (const char (&text)[5]) noexcept
{
    return (FourCharCode (std::uint8_t (text[0])) << 24) | (FourCharCode (std::uint8_t (text[1])) << 16)
         | (FourCharCode (std::uint8_t (text[2])) << 8) | FourCharCode (std::uint8_t (text[3]));
}

// Channel formats of a processing configuration, in the order they are offered to the processor.
enum class StemFormat : std::int32_t
{
    none = 0,
    mono,
    stereo,
    lcr,
    lcrs,
    quad,
    surround50,
    surround51,
    surround60,
    surround61,
    surround70Sdds,
    surround71Sdds,
    surround70,
    surround71,
    surround702,
    surround712,
    ambisonics1,
    ambisonics2,
    ambisonics3
};

inline constexpr StemFormat kFirstStemFormat = StemFormat::mono;
inline constexpr StemFormat kLastStemFormat = StemFormat::ambisonics3;

// Effect categories, one bit each.
enum Category : std::uint32_t
{
    categoryNone = 0,
    categoryEq = 1u << 0,
    categoryDynamics = 1u << 1,
    categoryPitchShift = 1u << 2,
    categoryReverb = 1u << 3,
    categoryDelay = 1u << 4,
    categoryModulation = 1u << 5,
    categoryHarmonic = 1u << 6,
    categoryNoiseReduction = 1u << 7,
    categoryDither = 1u << 8,
    categorySoundField = 1u << 9,
    categoryHardwareGenerators = 1u << 10,
    categorySoftwareGenerators = 1u << 11,
    categoryWrappedPlugin = 1u << 12,
    categoryEffect = 1u << 13
};

// Properties of one processing configuration (component).
enum class Property : std::int32_t
{
    manufacturerId = 1,
    productId,
    canBypass,
    inputStemFormat,
    outputStemFormat,
    nativePluginId,
    audioSuitePluginId,
    supportsMultiMono
};

inline constexpr int kNumProperties = 8;

// What the host says about a stem format it may or may not run.
enum class StemSupport : std::int32_t
{
    unknown = -1,   // the host gives no information: the library decides
    unsupported = 0,
    supported = 1
};

class IPluginInstance;
class IView;

// The creation procedures an effect's description registers. The host calls them directly,
// without a class factory.
//
// Makes the per-instance object that publishes the parameters (and runs the audio) for a
// native or an offline plug-in ID of one of the registered components.
using CreateEffectParametersProcedure = Result (*) (FourCharCode pluginTypeId, IPluginInstance** instance);
// Makes a view of an instance made by this library. The view belongs to that instance.
using CreateViewProcedure = Result (*) (IPluginInstance* instance, IView** view);

//==================================================================================================
// Host side of the registration: objects owned by the host, valid during the registration call.

class IPropertyMap
{
public:
    virtual Result setProperty (Property property, std::int64_t value) = 0;

protected:
    ~IPropertyMap() = default;
};

class IEffectDescriptor
{
public:
    virtual Result addName (const char* name) = 0;
    virtual Result addCategory (std::uint32_t categoryBits) = 0;
    virtual Result addMeter (const char* meterId, const char* name) = 0;
    virtual Result addViewProcedure (CreateViewProcedure procedure) = 0;
    virtual Result addEffectParametersProcedure (CreateEffectParametersProcedure procedure) = 0;
    // The class the host asks ACFGetClassFactory for, to make one instance of the effect.
    virtual Result setInstanceClass (const char* classId) = 0;
    // Copies the properties: the map may be reused or dropped afterwards.
    virtual Result addComponent (const IPropertyMap* properties) = 0;

protected:
    ~IEffectDescriptor() = default;
};

class ICollection
{
public:
    // May hand out nothing: the registration then fails with kErrorNullObject.
    virtual IEffectDescriptor* newEffectDescriptor() = 0;
    virtual IPropertyMap* newPropertyMap() = 0;
    virtual Result addEffect (const char* effectId, IEffectDescriptor* descriptor) = 0;
    virtual Result setManufacturerName (const char* name) = 0;
    virtual Result addPackageName (const char* name) = 0;
    virtual Result setPackageVersion (std::uint32_t version) = 0;
    virtual StemSupport stemFormatSupport (StemFormat format) const = 0;

protected:
    ~ICollection() = default;
};

class IClassRegistry
{
public:
    virtual Result registerClass (const char* classId, const char* displayName) = 0;

protected:
    ~IClassRegistry() = default;
};

//==================================================================================================
// Per instance.

// Implemented by the host; called on whichever thread the change happened.
class IHostNotifications
{
public:
    virtual void parameterValueChanged (const char* parameterId, double normalisedValue) = 0;
    virtual void parameterGestureBegan (const char* parameterId) = 0;
    virtual void parameterGestureEnded (const char* parameterId) = 0;
    virtual void latencyChanged (std::int32_t samples) = 0;

protected:
    ~IHostNotifications() = default;
};

struct ParameterInfo
{
    const char* id = nullptr;    // valid as long as the instance
    const char* name = nullptr;
    double minimumPlain = 0.0;
    double maximumPlain = 1.0;
    double defaultNormalised = 0.0;
    std::int32_t numSteps = 0;   // 0 for a continuous parameter
    std::int32_t isBoolean = 0;
};

class IPluginInstance
{
public:
    virtual void release() = 0;

    virtual void setHostNotifications (IHostNotifications* host) = 0;

    // Sets the channel layout of the instance's plug-in type and prepares for the rate.
    virtual Result initialise (double sampleRate) = 0;
    virtual std::int32_t numChannels() const = 0;
    virtual std::int32_t latencySamples() const = 0;

    // inputs and outputs hold numChannels() channels; they may be the same buffers.
    virtual Result process (const float* const* inputs, float* const* outputs,
                            std::int32_t numChannels, std::int32_t numSamples) = 0;

    virtual std::int32_t numParameters() const = 0;
    virtual std::int32_t findParameter (const char* parameterId) const = 0;   // -1 when unknown
    virtual Result getParameterInfo (std::int32_t index, ParameterInfo* info) const = 0;
    virtual Result getParameterValue (std::int32_t index, double* normalised) const = 0;
    virtual Result setParameterValue (std::int32_t index, double normalised) = 0;
    virtual Result plainToNormalised (std::int32_t index, double plain, double* normalised) const = 0;
    virtual Result normalisedToPlain (std::int32_t index, double normalised, double* plain) const = 0;
    virtual Result getParameterText (std::int32_t index, double normalised, char* text, std::int32_t capacity) const = 0;

    virtual std::int32_t numChunks() const = 0;
    virtual FourCharCode chunkId (std::int32_t index) const = 0;
    // Takes a snapshot of the state; getChunk hands out that snapshot.
    virtual Result getChunkSize (FourCharCode chunkId, std::int32_t* size) = 0;
    virtual Result getChunk (FourCharCode chunkId, void* data, std::int32_t capacity, std::int32_t* written) = 0;
    virtual Result setChunk (FourCharCode chunkId, const void* data, std::int32_t size) = 0;

protected:
    ~IPluginInstance() = default;
};

// Host side of a view: where it lives and whom it tells about its size.
class IViewContainer
{
public:
    // The component the view puts the editor into: a juce::Component* of the JUCE copy the
    // library runs on, so only a host sharing that copy (one linked with the library) can hand
    // one over. Null keeps the editor off-screen; it can still be rendered (renderPixels).
    virtual void* parentComponent() = 0;
    // The editor changed its size by itself; the host resizes its window to match.
    virtual void viewSizeChanged (std::int32_t width, std::int32_t height) = 0;

protected:
    ~IViewContainer() = default;
};

// One view of one instance. All calls on the host's main thread.
class IView
{
public:
    // Closes the view first when it is open.
    virtual void release() = 0;

    // Builds the instance's editor and attaches it to the container's parent. kErrorBusy when
    // this or another view of the instance is open, kErrorNotInitialised when the instance has
    // gone, kErrorNoEditor when the processor makes none.
    virtual Result open (IViewContainer* container) = 0;
    // Deletes the editor. Closing a closed view does nothing.
    virtual Result close() = 0;
    virtual bool isOpen() const = 0;
    virtual Result getSize (std::int32_t* width, std::int32_t* height) const = 0;

    // Paints the open view into width x height premultiplied ARGB pixels, rowStride pixels from
    // one row to the next; the view's top left lands on the first pixel, at its own size.
    virtual Result renderPixels (std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                                 std::int32_t rowStride) = 0;

protected:
    ~IView() = default;
};

class IInstanceFactory
{
public:
    virtual void release() = 0;
    // pluginTypeId is a native or an offline plug-in ID of one of the registered components.
    virtual Result createInstance (FourCharCode pluginTypeId, IPluginInstance** instance) = 0;

protected:
    ~IInstanceFactory() = default;
};
} // namespace korv::aax

// The library's exported entry points, for dlsym.
extern "C"
{
using ACFStartupFunction = korv::aax::Result (*)();
using ACFShutdownFunction = korv::aax::Result (*)();
using ACFGetSDKVersionFunction = korv::aax::Result (*) (std::uint64_t* version);
using ACFRegisterPluginFunction = korv::aax::Result (*) (korv::aax::ICollection* collection);
using ACFRegisterComponentFunction = korv::aax::Result (*) (korv::aax::IClassRegistry* registry);
using ACFGetClassFactoryFunction = korv::aax::Result (*) (const char* classId, korv::aax::IInstanceFactory** factory);
using ACFCanUnloadNowFunction = korv::aax::Result (*)();
using GetEffectDescriptionsFunction = korv::aax::Result (*) (korv::aax::ICollection* collection);
}
