#include "host/offline/RecordingCollection.h"

namespace korv::aax
{
std::int64_t RecordedComponent::get (Property property) const
{
    for (const auto& [p, value] : properties)
        if (p == property)
            return value;
    return -1;
}

class RecordingCollection::PropertyMap final : public IPropertyMap
{
public:
    Result setProperty (Property property, std::int64_t value) override
    {
        for (auto& entry : component.properties)
            if (entry.first == property)
            {
                entry.second = value;
                return kOk;
            }
        component.properties.emplace_back (property, value);
        return kOk;
    }

    RecordedComponent component;
};

class RecordingCollection::Descriptor final : public IEffectDescriptor
{
public:
    explicit Descriptor (RecordingCollection& o) : owner (o) {}

    Result addName (const char* name) override { return add (name, effect.names); }
    Result addCategory (std::uint32_t bits) override { ++owner.callsReceived; effect.categories.push_back (bits); return kOk; }

    Result addMeter (const char* meterId, const char* name) override
    {
        ++owner.callsReceived;
        if (meterId == nullptr || name == nullptr)
            return kErrorInvalidArgument;
        effect.meters.emplace_back (meterId, name);
        return kOk;
    }

    Result setInstanceClass (const char* classId) override
    {
        ++owner.callsReceived;
        if (classId == nullptr)
            return kErrorInvalidArgument;
        effect.instanceClass = classId;
        return kOk;
    }

    Result addComponent (const IPropertyMap* properties) override
    {
        ++owner.callsReceived;
        for (auto& map : owner.propertyMaps)
            if (map.get() == properties)
            {
                effect.components.push_back (map->component);
                return kOk;
            }
        return kErrorInvalidArgument;
    }

    RecordedEffect effect;

private:
    Result add (const char* text, std::vector<std::string>& list)
    {
        ++owner.callsReceived;
        if (text == nullptr)
            return kErrorInvalidArgument;
        list.emplace_back (text);
        return kOk;
    }

    RecordingCollection& owner;
};

RecordingCollection::RecordingCollection() = default;
RecordingCollection::~RecordingCollection() = default;

IEffectDescriptor* RecordingCollection::newEffectDescriptor()
{
    ++callsReceived;
    if (! handsOutDescriptors)
        return nullptr;
    descriptors.push_back (std::make_unique<Descriptor> (*this));
    return descriptors.back().get();
}

IPropertyMap* RecordingCollection::newPropertyMap()
{
    ++callsReceived;
    propertyMaps.push_back (std::make_unique<PropertyMap>());
    return propertyMaps.back().get();
}

Result RecordingCollection::addEffect (const char* effectId, IEffectDescriptor* descriptor)
{
    ++callsReceived;
    for (auto& d : descriptors)
        if (d.get() == descriptor && effectId != nullptr)
        {
            d->effect.id = effectId;
            effects.push_back (d->effect);
            return kOk;
        }
    return kErrorInvalidArgument;
}

Result RecordingCollection::setManufacturerName (const char* name)
{
    ++callsReceived;
    if (name == nullptr)
        return kErrorInvalidArgument;
    manufacturerName = name;
    return kOk;
}

Result RecordingCollection::addPackageName (const char* name)
{
    ++callsReceived;
    if (name == nullptr)
        return kErrorInvalidArgument;
    packageNames.emplace_back (name);
    return kOk;
}

Result RecordingCollection::setPackageVersion (std::uint32_t version)
{
    ++callsReceived;
    packageVersion = version;
    return kOk;
}

StemSupport RecordingCollection::stemFormatSupport (StemFormat format) const
{
    const auto found = stemSupport.find (format);
    return found != stemSupport.end() ? found->second : StemSupport::unknown;
}

std::string fourCharText (std::uint32_t code)
{
    std::string text = "'";
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = char ((code >> shift) & 0xff);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text + "'";
}

std::string categoryText (std::uint32_t bits)
{
    static const char* const names[] = { "EQ", "Dynamics", "Pitch Shift", "Reverb", "Delay", "Modulation",
                                         "Harmonic", "Noise Reduction", "Dither", "Sound Field",
                                         "Hardware Generators", "Software Generators", "Wrapped Plug-in",
                                         "Effect" };
    std::string text;
    for (int bit = 0; bit < int (std::size (names)); ++bit)
        if ((bits & (1u << bit)) != 0)
            text += (text.empty() ? "" : ", ") + std::string (names[bit]);
    return text.empty() ? "None" : text;
}

const char* propertyName (Property property)
{
    switch (property)
    {
        case Property::manufacturerId:     return "manufacturer ID";
        case Property::productId:          return "product ID";
        case Property::canBypass:          return "can bypass";
        case Property::inputStemFormat:    return "input stem format";
        case Property::outputStemFormat:   return "output stem format";
        case Property::nativePluginId:     return "native plug-in ID";
        case Property::audioSuitePluginId: return "offline plug-in ID";
        case Property::supportsMultiMono:  return "multi-mono";
    }
    return "unknown";
}
} // namespace korv::aax
