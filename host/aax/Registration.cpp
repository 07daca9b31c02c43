/*
 * Describes one processor to the host's collection. A temporary processor, made as the layer's
 * wrapper, reports which main-bus stem format pairs it accepts and which parameters are meters.
 * describeEffect turns that into names, a category, meters, procedures and one component per
 * accepted pair. The processor is destroyed before the effect itself is added, and the effect is
 * added only if every descriptor step succeeded.
 */
#include "host/aax/Registration.h"

#include "host/aax/PluginIdentity.h"
#include "host/aax/StemFormats.h"

namespace korv::aax
{
std::unique_ptr<juce::AudioProcessor> makeProcessor (ProcessorFactory factory)
{
    if (factory == nullptr)
        return {};

    // The wrapper type is set before the factory runs so the processor's constructor sees it, and
    // put back afterwards so processors made later elsewhere do not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> processor (factory());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor,
                                             StemFormat input, StemFormat output)
{
    // Buses other than the main pair keep what the processor has now.
    auto layout = processor.getBusesLayout();
    // A direction with no bus stays empty; only bus 0 of each direction is replaced.
    if (! layout.inputBuses.isEmpty())
        layout.inputBuses.getReference (0) = channelSetFor (input);
    if (! layout.outputBuses.isEmpty())
        layout.outputBuses.getReference (0) = channelSetFor (output);
    return layout;
}

std::vector<ComponentConfig> supportedConfigurations (const juce::AudioProcessor& processor,
                                                      const ICollection* host)
{
    auto hostRuns = [host] (StemFormat format) {
        // Mono and stereo skip the host query. With no collection to ask, every format counts as
        // runnable; otherwise only a format marked unsupported is dropped.
        if (format == StemFormat::mono || format == StemFormat::stereo || host == nullptr)
            return true;
        return host->stemFormatSupport (format) != StemSupport::unsupported;
    };

    std::vector<ComponentConfig> configs;
    // Without a main input and a main output bus there is no pair to offer, so the list stays
    // empty.
    if (processor.getBusCount (true) == 0 || processor.getBusCount (false) == 0)
        return configs;

    // Pairs come input-major in offer order: with n runnable formats there are up to n×n
    // configurations, mono→mono and mono→stereo before stereo→mono.
    for (auto input : offeredStemFormats())
    {
        if (! hostRuns (input))
            continue;

        for (auto output : offeredStemFormats())
        {
            if (! hostRuns (output) || ! processor.checkBusesLayoutSupported (layoutFor (processor, input, output)))
                continue;

            const auto in = channelSetFor (input);
            const auto out = channelSetFor (output);
            // The last argument picks the ID: false gives the native plug-in ID and true the
            // AudioSuite one, matching nativeId and audioSuiteId.
            configs.push_back ({ input, output,
                                 FourCharCode (processor.getAAXPluginIDForMainBusConfig (in, out, false)),
                                 FourCharCode (processor.getAAXPluginIDForMainBusConfig (in, out, true)) });
        }
    }
    return configs;
}

namespace
{
bool isMeter (juce::AudioProcessorParameter::Category category)
{
    using P = juce::AudioProcessorParameter;
    return category == P::inputMeter || category == P::outputMeter
        || category == P::compressorLimiterGainReductionMeter
        || category == P::expanderGateGainReductionMeter || category == P::analysisMeter
        || category == P::otherMeter;
}

Result addComponent (ICollection& collection, IEffectDescriptor& descriptor, const ComponentConfig& config)
{
    auto* properties = collection.newPropertyMap();
    if (properties == nullptr)
        return kErrorNullObject;

    const std::pair<Property, std::int64_t> values[] = {
        { Property::manufacturerId, identity::manufacturerId },
        { Property::productId, identity::productId },
        { Property::canBypass, identity::canBypass ? 1 : 0 },
        { Property::inputStemFormat, std::int64_t (config.input) },
        { Property::outputStemFormat, std::int64_t (config.output) },
        { Property::nativePluginId, config.nativeId },
        { Property::audioSuitePluginId, config.audioSuiteId },
        { Property::supportsMultiMono, identity::supportsMultiMono ? 1 : 0 },
    };

    // The first property the map rejects ends this component with that result, and the map is
    // never added to the descriptor.
    for (const auto& [property, value] : values)
        if (const auto result = properties->setProperty (property, value); result != kOk)
            return result;

    return descriptor.addComponent (properties);
}
} // namespace

Result describeEffect (ICollection* collection, ProcessorFactory factory, const CreationProcedures& procedures)
{
    if (collection == nullptr)
        return kErrorNullObject;
    if (procedures.view == nullptr || procedures.effectParameters == nullptr)
        return kErrorInvalidArgument;

    auto* descriptor = collection->newEffectDescriptor();
    if (descriptor == nullptr)
        return kErrorNullObject;

    auto processor = makeProcessor (factory);
    if (processor == nullptr)
        return kErrorNullObject;

    juce::StringArray names (identity::pluginName);
    names.addArray (processor->getAlternateDisplayNames());
    // The plug-in name stays first; later case-sensitive duplicates and empty names are dropped
    // before registering.
    names.removeDuplicates (false);
    names.removeEmptyStrings();

    Result result = kOk;
    // Keeps the first failing result and returns whether everything so far succeeded. Calls passed
    // to check still run after a failure, since their arguments are evaluated first, but their
    // results are ignored.
    auto check = [&result] (Result r) {
        if (result == kOk)
            result = r;
        return result == kOk;
    };

    for (const auto& name : names)
        check (descriptor->addName (name.toRawUTF8()));

    check (descriptor->addCategory (identity::category));

    // Only meter parameters that are hosted parameters, and so carry an ID, are registered as
    // meters; their names are cut at 1024 characters.
    for (auto* parameter : processor->getParameters())
        if (isMeter (parameter->getCategory()))
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                check (descriptor->addMeter (hosted->getParameterID().toRawUTF8(),
                                             parameter->getName (1024).toRawUTF8()));

    check (descriptor->addViewProcedure (procedures.view));
    check (descriptor->addEffectParametersProcedure (procedures.effectParameters));
    check (descriptor->setInstanceClass (identity::instanceClassId().toRawUTF8()));

    for (const auto& config : supportedConfigurations (*processor, collection))
        check (addComponent (*collection, *descriptor, config));

    processor.reset();

    if (result != kOk)
        return result;

    check (collection->addEffect (identity::effectId, descriptor));
    check (collection->setManufacturerName (identity::manufacturer));
    check (collection->addPackageName (identity::description));
    check (collection->addPackageName (identity::pluginName));
    check (collection->setPackageVersion (identity::versionCode));
    return result;
}
} // namespace korv::aax
