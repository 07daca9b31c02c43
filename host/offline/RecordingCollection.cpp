/*
 * Records what a library describes during registration, acting as the host-side collection it
 * calls into. The collection hands out descriptors and property maps and keeps ownership of them.
 * Each descriptor fills its own RecordedEffect, and addEffect copies that record, with its ID,
 * into effects. A component is taken by copying a property map the library passes back, so only
 * maps this collection handed out are accepted. Every call raises callsReceived, refused ones
 * included.
 */
#include "host/offline/RecordingCollection.h"

namespace korv::offline
{
std::int64_t RecordedComponent::get (aax::Property property) const
{
    // A linear search; setProperty keeps one entry per property, so the first match is the only
    // one.
    for (const auto& [p, value] : properties)
        if (p == property)
            return value;
    return -1;
}

class RecordingCollection::PropertyMap final : public aax::IPropertyMap
{
public:
    // Setting a property again overwrites its value in place, so it keeps the position of its
    // first setting.
    aax::Result setProperty (aax::Property property, std::int64_t value) override
    {
        for (auto& entry : component.properties)
            if (entry.first == property)
            {
                entry.second = value;
                return aax::kOk;
            }
        component.properties.emplace_back (property, value);
        return aax::kOk;
    }

    RecordedComponent component;
};

class RecordingCollection::Descriptor final : public aax::IEffectDescriptor
{
public:
    explicit Descriptor (RecordingCollection& o) : owner (o) {}

    aax::Result addName (const char* name) override { return add (name, effect.names); }

    aax::Result addCategory (std::uint32_t bits) override
    {
        count ("category");
        effect.categories.push_back (bits);
        return aax::kOk;
    }

    aax::Result addMeter (const char* meterId, const char* name) override
    {
        // Counted and recorded before the arguments are checked, so a rejected call still shows in
        // calls and callsReceived.
        count ("meter");
        if (meterId == nullptr || name == nullptr)
            return aax::kErrorInvalidArgument;
        effect.meters.emplace_back (meterId, name);
        return aax::kOk;
    }

    aax::Result addViewProcedure (aax::CreateViewProcedure procedure) override
    {
        count ("view procedure");
        if (procedure == nullptr)
            return aax::kErrorInvalidArgument;
        // A later procedure replaces an earlier one, though calls still lists each.
        effect.viewProcedure = procedure;
        return aax::kOk;
    }

    aax::Result addEffectParametersProcedure (aax::CreateEffectParametersProcedure procedure) override
    {
        count ("effect-parameter procedure");
        if (procedure == nullptr)
            return aax::kErrorInvalidArgument;
        effect.effectParametersProcedure = procedure;
        return aax::kOk;
    }

    aax::Result setInstanceClass (const char* classId) override
    {
        count ("instance class");
        if (classId == nullptr)
            return aax::kErrorInvalidArgument;
        effect.instanceClass = classId;
        return aax::kOk;
    }

    aax::Result addComponent (const aax::IPropertyMap* properties) override
    {
        count ("component");
        // Only a map this collection handed out is accepted. Its component is copied as it stands
        // now, so properties set afterwards do not reach the effect.
        for (auto& map : owner.propertyMaps)
            if (map.get() == properties)
            {
                effect.components.push_back (map->component);
                return aax::kOk;
            }
        return aax::kErrorInvalidArgument;
    }

    RecordedEffect effect;

private:
    void count (const char* call)
    {
        ++owner.callsReceived;
        effect.calls.emplace_back (call);
    }

    aax::Result add (const char* text, std::vector<std::string>& list)
    {
        // Records every text as a name call; addName is the only caller.
        count ("name");
        if (text == nullptr)
            return aax::kErrorInvalidArgument;
        list.emplace_back (text);
        return aax::kOk;
    }

    RecordingCollection& owner;
};

RecordingCollection::RecordingCollection() = default;
RecordingCollection::~RecordingCollection() = default;

aax::IEffectDescriptor* RecordingCollection::newEffectDescriptor()
{
    ++callsReceived;
    // A refused descriptor still counts as a call.
    if (! handsOutDescriptors)
        return nullptr;
    descriptors.push_back (std::make_unique<Descriptor> (*this));
    return descriptors.back().get();
}

aax::IPropertyMap* RecordingCollection::newPropertyMap()
{
    ++callsReceived;
    propertyMaps.push_back (std::make_unique<PropertyMap>());
    return propertyMaps.back().get();
}

aax::Result RecordingCollection::addEffect (const char* effectId, aax::IEffectDescriptor* descriptor)
{
    ++callsReceived;
    // The effect is copied when added, so later calls on the descriptor change only the
    // descriptor's own record. A descriptor added twice is recorded twice.
    for (auto& d : descriptors)
        if (d.get() == descriptor && effectId != nullptr)
        {
            d->effect.id = effectId;
            effects.push_back (d->effect);
            return aax::kOk;
        }
    return aax::kErrorInvalidArgument;
}

aax::Result RecordingCollection::setManufacturerName (const char* name)
{
    ++callsReceived;
    if (name == nullptr)
        return aax::kErrorInvalidArgument;
    manufacturerName = name;
    return aax::kOk;
}

aax::Result RecordingCollection::addPackageName (const char* name)
{
    ++callsReceived;
    if (name == nullptr)
        return aax::kErrorInvalidArgument;
    packageNames.emplace_back (name);
    return aax::kOk;
}

aax::Result RecordingCollection::setPackageVersion (std::uint32_t version)
{
    ++callsReceived;
    packageVersion = version;
    return aax::kOk;
}

aax::StemSupport RecordingCollection::stemFormatSupport (aax::StemFormat format) const
{
    const auto found = stemSupport.find (format);
    // A format never given support reads as unknown.
    return found != stemSupport.end() ? found->second : aax::StemSupport::unknown;
}

std::string fourCharText (std::uint32_t code)
{
    // Bytes go from the highest to the lowest, and any byte outside 32 to 126 shows as '?'. For
    // example, 0x41420043 gives 'AB?C' in quotes.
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
    // Bit n names names[n], so bits 0x5 give "EQ, Pitch Shift". Bits beyond the list are ignored,
    // and no bit set gives "None".
    for (int bit = 0; bit < int (std::size (names)); ++bit)
        if ((bits & (1u << bit)) != 0)
            text += (text.empty() ? "" : ", ") + std::string (names[bit]);
    return text.empty() ? "None" : text;
}

const char* propertyName (aax::Property property)
{
    switch (property)
    {
        case aax::Property::manufacturerId:     return "manufacturer ID";
        case aax::Property::productId:          return "product ID";
        case aax::Property::canBypass:          return "can bypass";
        case aax::Property::inputStemFormat:    return "input stem format";
        case aax::Property::outputStemFormat:   return "output stem format";
        case aax::Property::nativePluginId:     return "native plug-in ID";
        case aax::Property::audioSuitePluginId: return "offline plug-in ID";
        case aax::Property::supportsMultiMono:  return "multi-mono";
    }
    // Reached only for a value outside the named cases.
    return "unknown";
}
} // namespace korv::offline
