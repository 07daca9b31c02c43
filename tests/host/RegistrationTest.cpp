/*
 * Drives describeEffect directly with ProbeProcessor, a test processor whose static record counts
 * constructions and logs each channel layout it was asked about, and whose static `accepts`
 * predicate decides which layouts it takes. The fixture clears that record before and after each
 * test, because it is shared by every probe. The tests check the registered identity and
 * components, the query of every stem-format pair, how components follow the processor's answers
 * and the host's stem support, refusal of a missing descriptor or missing procedures, meter
 * publication, and the order and use of the registered procedures.
 */
#include "host/HostDoubles.h"
#include "host/aax/EditorView.h"
#include "host/aax/PluginIdentity.h"
#include "host/aax/Registration.h"
#include "host/aax/StemFormats.h"
#include "host/offline/RecordingCollection.h"
#include "host/ProbeProcessor.h"

#include <gtest/gtest.h>

using namespace korv::aax;
using namespace korv::offline;
using dravik::test::ProbeProcessor;

namespace
{
// ProbeProcessor's record is static, so it is reset on both sides of each test to keep counts and
// logged layouts from leaking between tests.
struct Registration : ::testing::Test
{
    void SetUp() override { ProbeProcessor::resetRecord(); }
    void TearDown() override { ProbeProcessor::resetRecord(); }

    RecordingCollection collection;
};

// Builds creation procedures that make ProbeProcessor instances.
// ADescriptionWithoutCreationProceduresIsRefused shows that an empty set, or one without an
// effect-parameter procedure, is refused.
CreationProcedures probeProcedures() { return creationProceduresFor<&ProbeProcessor::create>(); }

// Collapses each recorded component to its (input, output) stem-format pair in registration order,
// so a whole description can be compared with a case table in one expectation.
std::vector<std::pair<StemFormat, StemFormat>> componentFormats (const RecordedEffect& effect)
{
    std::vector<std::pair<StemFormat, StemFormat>> formats;
    for (const auto& c : effect.components)
        formats.emplace_back (StemFormat (c.get (Property::inputStemFormat)), StemFormat (c.get (Property::outputStemFormat)));
    return formats;
}
} // namespace

TEST_F (Registration, DescribesTheIdentityAndTheTwoComponentsInOrder)
{
    ASSERT_EQ (describeEffect (&collection, &ProbeProcessor::create, probeProcedures()), kOk);

    EXPECT_EQ (collection.manufacturerName, "Korvane");
    EXPECT_EQ (collection.packageNames, (std::vector<std::string> { "Dravik-Free", "Dravik-Free" }));
    EXPECT_EQ (collection.packageVersion, 0x10001u);

    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& effect = collection.effects.front();
    EXPECT_EQ (effect.id, "com.Korvane.DravikFree");
    // The probe's own name is an alternate name, so the list has both here; with the product's
    // processor the two are the same and the list has one name (see the product's tests).
    EXPECT_EQ (effect.names, (std::vector<std::string> { "Dravik-Free", "Probe" }));
    EXPECT_EQ (effect.categories, (std::vector<std::uint32_t> { categoryDynamics }));
    EXPECT_TRUE (effect.meters.empty());
    // The instance class is recorded as a string and must equal the identity's class id.
    EXPECT_EQ (effect.instanceClass, identity::instanceClassId().toStdString());

    ASSERT_EQ (effect.components.size(), 2u);
    const struct
    {
        StemFormat format;
        const char* native;
        const char* offline;
    } expected[] = { { StemFormat::mono, "jcbb", "jybb" }, { StemFormat::stereo, "jccc", "jycc" } };

    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        const auto& component = effect.components[i];
        // The exact order in which every component's properties must be written. The size is
        // asserted first so the indexed loop stays in range.
        const std::vector<Property> order { Property::manufacturerId, Property::productId, Property::canBypass,
                                            Property::inputStemFormat, Property::outputStemFormat,
                                            Property::nativePluginId, Property::audioSuitePluginId,
                                            Property::supportsMultiMono };
        ASSERT_EQ (component.properties.size(), order.size());
        for (size_t p = 0; p < order.size(); ++p)
            EXPECT_EQ (component.properties[p].first, order[p]) << p;

        EXPECT_EQ (component.get (Property::manufacturerId), fourCharCode ("Korv"));
        EXPECT_EQ (component.get (Property::productId), fourCharCode ("DrvF"));
        EXPECT_EQ (component.get (Property::canBypass), 1);
        EXPECT_EQ (component.get (Property::supportsMultiMono), 1);
        EXPECT_EQ (StemFormat (component.get (Property::inputStemFormat)), expected[i].format);
        EXPECT_EQ (StemFormat (component.get (Property::outputStemFormat)), expected[i].format);
        // fourCharText renders a code between single quotes, so the mono native id must come back
        // as 'jcbb'.
        EXPECT_EQ (fourCharText (std::uint32_t (component.get (Property::nativePluginId))), std::string ("'") + expected[i].native + "'");
        EXPECT_EQ (fourCharText (std::uint32_t (component.get (Property::audioSuitePluginId))), std::string ("'") + expected[i].offline + "'");
    }

    // The temporary processor was built once and is gone again.
    EXPECT_EQ (ProbeProcessor::record.constructed, 1);
}

// There are 18 offered formats, so 18 × 18 = 324 layout queries. The total must equal that, and
// each pair must appear exactly once, so no pair is skipped or asked twice.
TEST_F (Registration, AsksTheProcessorAboutEveryPairOfStemFormats)
{
    ASSERT_EQ (describeEffect (&collection, &ProbeProcessor::create, probeProcedures()), kOk);

    const auto count = offeredStemFormats().size();
    EXPECT_EQ (count, 18u);
    EXPECT_EQ (ProbeProcessor::record.layoutsAsked.size(), count * count);
    for (auto in : offeredStemFormats())
        for (auto out : offeredStemFormats())
            EXPECT_EQ (ProbeProcessor::record.layoutsAsked.count ({ channelSetFor (in).getDescription(),
                                                                    channelSetFor (out).getDescription() }), 1u)
                << stemFormatName (in) << " -> " << stemFormatName (out);
}

// Each case sets the probe's predicate, marks every offered format supported by the host and then
// withdraws the listed ones. Withdrawing 5.1 drops that component even though the probe accepts
// it. With no predicate set, and mono and stereo withdrawn, mono→mono and stereo→stereo are still
// registered. When nothing is accepted, the effect is still described with no components.
TEST_F (Registration, ComponentsFollowTheProcessorsAnswersAndTheHostsFormats)
{
    using Set = juce::AudioChannelSet;
    using Pairs = std::vector<std::pair<StemFormat, StemFormat>>;
    const struct
    {
        const char* name;
        std::function<bool (const Set&, const Set&)> accepts;
        std::vector<StemFormat> unsupportedByHost;
        Pairs expected;
    } cases[] = {
        { "stereo only", [] (const Set& in, const Set& out) { return in == Set::stereo() && out == Set::stereo(); }, {},
          { { StemFormat::stereo, StemFormat::stereo } } },
        { "mono in, stereo out", [] (const Set& in, const Set& out) { return in == Set::mono() && out == Set::stereo(); }, {},
          { { StemFormat::mono, StemFormat::stereo } } },
        { "5.1 as well", [] (const Set& in, const Set& out) { return in == out && (in == Set::stereo() || in == Set::create5point1()); }, {},
          { { StemFormat::stereo, StemFormat::stereo }, { StemFormat::surround51, StemFormat::surround51 } } },
        { "host without 5.1", [] (const Set& in, const Set& out) { return in == out && (in == Set::stereo() || in == Set::create5point1()); },
          { StemFormat::surround51 }, { { StemFormat::stereo, StemFormat::stereo } } },
        { "host claims no mono or stereo", nullptr, { StemFormat::mono, StemFormat::stereo },
          { { StemFormat::mono, StemFormat::mono }, { StemFormat::stereo, StemFormat::stereo } } },
        { "nothing accepted", [] (const Set&, const Set&) { return false; }, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbeProcessor::resetRecord();
        // Set before describeEffect, because the probe built inside it reads this static
        // predicate.
        ProbeProcessor::accepts = c.accepts;
        RecordingCollection host;
        for (auto format : offeredStemFormats())
            host.setStemSupport (format, StemSupport::supported);
        for (auto format : c.unsupportedByHost)
            host.setStemSupport (format, StemSupport::unsupported);

        ASSERT_EQ (describeEffect (&host, &ProbeProcessor::create, probeProcedures()), kOk);
        ASSERT_EQ (host.effects.size(), 1u);
        EXPECT_EQ (componentFormats (host.effects.front()), c.expected);
    }
}

// A refused descriptor returns -20004, which is kErrorNullObject, after exactly one call. The
// probe is never constructed and nothing is recorded, so the descriptor is requested before any
// processor is built. A null collection fails with the same code.
TEST_F (Registration, ACollectionWithoutDescriptorGetsTheNullObjectErrorAndNothingIsRegistered)
{
    collection.refuseDescriptors();
    EXPECT_EQ (describeEffect (&collection, &ProbeProcessor::create, probeProcedures()), -20004);
    EXPECT_EQ (kErrorNullObject, -20004);

    EXPECT_TRUE (collection.effects.empty());
    EXPECT_TRUE (collection.manufacturerName.empty());
    EXPECT_TRUE (collection.packageNames.empty());
    EXPECT_EQ (collection.packageVersion, 0u);
    EXPECT_EQ (collection.callsReceived, 1);   // the one request for a descriptor
    EXPECT_EQ (ProbeProcessor::record.constructed, 0);

    EXPECT_EQ (describeEffect (nullptr, &ProbeProcessor::create, probeProcedures()), kErrorNullObject);
}

TEST_F (Registration, PublishesMeterParametersAsMeters)
{
    // A probe with one extra float parameter in the output-meter category, which the description
    // must publish as a meter.
    struct MeteredProbe : ProbeProcessor
    {
        MeteredProbe()
        {
            addParameter (new juce::AudioParameterFloat (juce::ParameterID { "Level" }, "Level", { 0.0f, 1.0f }, 0.0f,
                                                         juce::AudioParameterFloatAttributes().withCategory (
                                                             juce::AudioProcessorParameter::outputMeter)));
        }
    };

    // Any function returning a new AudioProcessor can serve as the creator. Here a capture-less
    // lambda builds the metered probe.
    ASSERT_EQ (describeEffect (&collection, [] () -> juce::AudioProcessor* { return new MeteredProbe(); },
                                probeProcedures()), kOk);
    ASSERT_EQ (collection.effects.size(), 1u);
    // Recorded as a pair of strings for the meter parameter; both are "Level" here.
    EXPECT_EQ (collection.effects.front().meters,
               (std::vector<std::pair<std::string, std::string>> { { "Level", "Level" } }));
}

TEST_F (Registration, RegistersTheViewAndTheEffectParameterProceduresAfterTheMetersAndBeforeTheComponents)
{
    ASSERT_EQ (describeEffect (&collection, &ProbeProcessor::create, probeProcedures()), kOk);
    ASSERT_EQ (collection.effects.size(), 1u);
    const auto& effect = collection.effects.front();

    // The probe contributes two names (see the comment in the first test). Both procedures are
    // registered after the category and before the instance class and the components.
    EXPECT_EQ (effect.calls, (std::vector<std::string> { "name", "name", "category", "view procedure",
                                                         "effect-parameter procedure", "instance class",
                                                         "component", "component" }));
    EXPECT_EQ (effect.viewProcedure, &EditorView::create);
    ASSERT_NE (effect.effectParametersProcedure, nullptr);

    // The host makes its per-instance objects through the registered procedure alone.
    const struct
    {
        const char* id;
        Result result;
        int channels;
    } cases[] = { { "jcbb", kOk, 1 }, { "jybb", kOk, 1 }, { "jccc", kOk, 2 }, { "jycc", kOk, 2 },
                  { "jcdd", kErrorInvalidArgument, 0 }, { "Korv", kErrorInvalidArgument, 0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        IPluginInstance* made = nullptr;
        EXPECT_EQ (effect.effectParametersProcedure (dravik::test::codeOf (c.id), &made), c.result);
        // Owned even when null, so an instance made in this iteration is released before the next
        // one.
        const InstancePtr instance (made);
        EXPECT_EQ (instance != nullptr, c.result == kOk);
        if (instance != nullptr)
        {
            EXPECT_EQ (instance->numChannels(), c.channels);
            // "Gain" is the probe's own parameter, and the master bypass is added on top of it.
            EXPECT_GE (instance->findParameter ("Gain"), 0);
            EXPECT_GE (instance->findParameter (identity::masterBypassId), 0);
        }
    }
    // A null output pointer is refused with kErrorInvalidArgument rather than written through.
    EXPECT_EQ (effect.effectParametersProcedure (fourCharCode ("jccc"), nullptr), kErrorInvalidArgument);
}

TEST_F (Registration, ADescriptionWithoutCreationProceduresIsRefused)
{
    // Both refusals happen before any probe is built and before anything is registered.
    EXPECT_EQ (describeEffect (&collection, &ProbeProcessor::create, {}), kErrorInvalidArgument);
    EXPECT_EQ (describeEffect (&collection, &ProbeProcessor::create, { &EditorView::create, nullptr }), kErrorInvalidArgument);
    EXPECT_TRUE (collection.effects.empty());
    EXPECT_EQ (ProbeProcessor::record.constructed, 0);
}
