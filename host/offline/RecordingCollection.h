#pragma once

// Host side of the registration: a collection that keeps everything the library describes,
// in the order it was described.

#include "host/aax/AaxInterface.h"

#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korv::offline
{
struct RecordedComponent
{
    std::vector<std::pair<aax::Property, std::int64_t>> properties;   // in the order they were set

    // The value of a property, or -1 when it was not set.
    std::int64_t get (aax::Property property) const;
};

struct RecordedEffect
{
    std::string id;
    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::vector<std::pair<std::string, std::string>> meters;
    std::string instanceClass;
    aax::CreateViewProcedure viewProcedure = nullptr;
    aax::CreateEffectParametersProcedure effectParametersProcedure = nullptr;
    std::vector<RecordedComponent> components;
    // What the description received, one word per call in the order of the calls: "name",
    // "category", "meter", "view procedure", "effect-parameter procedure", "instance class",
    // "component".
    std::vector<std::string> calls;
};

class RecordingCollection final : public aax::ICollection
{
public:
    // What the host says about formats it may not run; unknown for every format by default.
    RecordingCollection();
    ~RecordingCollection();

    void setStemSupport (aax::StemFormat format, aax::StemSupport support) { stemSupport[format] = support; }
    // A collection that hands out no descriptor, as a broken host would.
    void refuseDescriptors() { handsOutDescriptors = false; }

    aax::IEffectDescriptor* newEffectDescriptor() override;
    aax::IPropertyMap* newPropertyMap() override;
    aax::Result addEffect (const char* effectId, aax::IEffectDescriptor* descriptor) override;
    aax::Result setManufacturerName (const char* name) override;
    aax::Result addPackageName (const char* name) override;
    aax::Result setPackageVersion (std::uint32_t version) override;
    aax::StemSupport stemFormatSupport (aax::StemFormat format) const override;

    std::vector<RecordedEffect> effects;
    std::string manufacturerName;
    std::vector<std::string> packageNames;
    std::uint32_t packageVersion = 0;
    int callsReceived = 0;   // every call of the registration, the handing out of objects included

private:
    class Descriptor;
    class PropertyMap;

    std::map<aax::StemFormat, aax::StemSupport> stemSupport;
    bool handsOutDescriptors = true;
    std::vector<std::unique_ptr<Descriptor>> descriptors;
    std::vector<std::unique_ptr<PropertyMap>> propertyMaps;
};

// "'jcbb'" style text of a four-character code.
std::string fourCharText (std::uint32_t code);
std::string categoryText (std::uint32_t categoryBits);
const char* propertyName (aax::Property property);
} // namespace korv::offline
