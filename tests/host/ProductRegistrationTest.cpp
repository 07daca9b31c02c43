// The layer with the product's own processor, through the library's entry points.

#include "host/HostDoubles.h"

#include "core/GlobalIds.h"
#include "plugin/PluginProcessor.h"
#include "host/aax/PluginIdentity.h"
#include "host/offline/RecordingCollection.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>

// Declared with C linkage to match the library's exported entry points; every product instance in
// these tests is made through them rather than by constructing the processor directly.
extern "C" korv::aax::Result GetEffectDescriptions (korv::aax::ICollection*);
extern "C" korv::aax::Result ACFRegisterPlugin (korv::aax::ICollection*);
extern "C" korv::aax::Result ACFGetClassFactory (const char*, korv::aax::IInstanceFactory**);
extern "C" korv::aax::Result ACFCanUnloadNow();

using namespace korv::aax;
using namespace korv::offline;
using namespace dravik::test;

namespace
{
// Looks up the class factory under the product's instance class id and asks it for an instance of
// the given type code. When the lookup fails, an empty pointer comes back. If createInstance never
// writes its out-parameter, `instance` stays null. Either way the caller's ASSERT_NE stops the
// test instead of dereferencing nothing.
InstancePtr makeProductInstance (const char* typeId)
{
    IInstanceFactory* made = nullptr;
    if (ACFGetClassFactory (identity::instanceClassId().toRawUTF8(), &made) != kOk)
        return {};
    // The factory gets its own owner so that it is released when this function returns, while the
    // instance lives on in the returned InstancePtr.
    FactoryPtr factory (made);
    IPluginInstance* instance = nullptr;
    factory->createInstance (codeOf (typeId), &instance);
    return InstancePtr (instance);
}
} // namespace

// Registers through ACFRegisterPlugin into a recording collection and checks the manufacturer,
// package and effect identity. It then checks the order of the registration calls, that the
// registered procedure builds a working instance, and the properties of both components.
TEST (ProductRegistration, RegistersExactlyTheProductsIdentity)
{
    RecordingCollection collection;
    ASSERT_EQ (ACFRegisterPlugin (&collection), kOk);

    EXPECT_EQ (collection.manufacturerName, "Korvane");
    EXPECT_EQ (collection.packageNames, (std::vector<std::string> { "Dravik-Free", "Dravik-Free" }));
    EXPECT_EQ (collection.packageVersion, 0x10001u);
    ASSERT_EQ (collection.effects.size(), 1u);

    const auto& effect = collection.effects.front();
    EXPECT_EQ (effect.id, "com.Korvane.DravikFree");
    EXPECT_EQ (effect.names, std::vector<std::string> { "Dravik-Free" });   // plug-in and processor name are one
    EXPECT_EQ (effect.categories, std::vector<std::uint32_t> { categoryDynamics });
    EXPECT_TRUE (effect.meters.empty());
    // Unlike the probe's description in RegistrationTest, "name" appears once, because the
    // product's processor name equals the plug-in name.
    EXPECT_EQ (effect.calls, (std::vector<std::string> { "name", "category", "view procedure", "effect-parameter procedure",
                                                         "instance class", "component", "component" }));

    // The registered procedure makes the product's instance.
    IPluginInstance* made = nullptr;
    ASSERT_NE (effect.effectParametersProcedure, nullptr);
    // "jycc" is the stereo component's offline id from the table below. The instance it yields
    // must publish both the product's own parameter and the host's master bypass.
    ASSERT_EQ (effect.effectParametersProcedure (codeOf ("jycc"), &made), kOk);
    const InstancePtr instance (made);
    EXPECT_GE (indexOf (*instance, korv::kParameter_DravRozaz), 0);
    EXPECT_GE (indexOf (*instance, "MasterBypassID"), 0);

    ASSERT_EQ (effect.components.size(), 2u);
    // One row per component in registration order: a label printed on failure, the native id, the
    // offline id.
    const char* expected[][4] = { { "mono", "jcbb", "jybb", "" }, { "stereo", "jccc", "jycc", "" } };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& c = effect.components[i];
        // Index 0 is mono and index 1 stereo. Input and output formats must match, so neither
        // component changes the channel count.
        const auto format = i == 0 ? StemFormat::mono : StemFormat::stereo;
        EXPECT_EQ (StemFormat (c.get (Property::inputStemFormat)), format) << expected[i][0];
        EXPECT_EQ (StemFormat (c.get (Property::outputStemFormat)), format) << expected[i][0];
        EXPECT_EQ (c.get (Property::nativePluginId), codeOf (expected[i][1]));
        EXPECT_EQ (c.get (Property::audioSuitePluginId), codeOf (expected[i][2]));
        EXPECT_EQ (c.get (Property::manufacturerId), codeOf ("Korv"));
        EXPECT_EQ (c.get (Property::productId), codeOf ("DrvF"));
        EXPECT_EQ (c.get (Property::canBypass), 1);
        EXPECT_EQ (c.get (Property::supportsMultiMono), 1);
    }

    // GetEffectDescriptions, which ACFRegisterPlugin presumably wraps, must report -20004
    // (kErrorNullObject, as RegistrationTest checks) when no descriptor is given. The collection
    // then holds no effect and no package name, so nothing is written before that failure.
    RecordingCollection refusing;
    refusing.refuseDescriptors();
    EXPECT_EQ (GetEffectDescriptions (&refusing), -20004);
    EXPECT_TRUE (refusing.effects.empty());
    EXPECT_TRUE (refusing.packageNames.empty());
}

// Relies on a config home in which the manufacturer folder does not yet exist, asserted at the
// start. That shows the scan alone created the Presets and User folders.
TEST (ProductRegistration, AScanOnAFreshMachineCreatesThePresetFolders)
{
    const auto product = testConfigHome().getChildFile ("Korvane").getChildFile ("Dravik");
    ASSERT_FALSE (testConfigHome().getChildFile ("Korvane").exists());

    RecordingCollection collection;
    ASSERT_EQ (GetEffectDescriptions (&collection), kOk);

    EXPECT_TRUE (product.getChildFile ("Presets").isDirectory());
    EXPECT_TRUE (product.getChildFile ("User").isDirectory());
}

// The processor has no bypass parameter of its own, so the host's master bypass is the only extra
// the instance publishes. A processor with N parameters gives an instance reporting N + 1.
TEST (ProductInstance, PublishesTheTreeUnderItsIdsPlusTheHostsMasterBypass)
{
    auto instance = makeProductInstance ("jccc");
    ASSERT_NE (instance, nullptr);

    auto& processor = wrapperOf (instance).getProcessor();
    ASSERT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (instance->numParameters(), processor.getParameters().size() + 1);

    for (const auto& id : { kParameter_GlobalBypass, kParameter_GlobalInputFader, kParameter_GlobalOutputVolume,
                            korv::kParameter_DravRozaz, korv::kParameter_DravMix })
        EXPECT_GE (indexOf (*instance, id), 0) << id;

    // The plug-in's own bypass is an ordinary parameter beside the host's.
    EXPECT_NE (indexOf (*instance, kParameter_GlobalBypass), indexOf (*instance, "MasterBypassID"));
    // The master bypass is named "Master Bypass" and defaults to 0 (off).
    ParameterInfo info;
    ASSERT_EQ (instance->getParameterInfo (indexOf (*instance, "MasterBypassID"), &info), kOk);
    EXPECT_STREQ (info.name, "Master Bypass");
    EXPECT_EQ (info.defaultNormalised, 0.0);
}

// For the mono and the stereo component, one second of noise is pushed through in 512-sample
// blocks with the master bypass on. The output must be the input shifted by 61 samples, the
// latency the offline test reads from latencySamples(), with zeros before that. For example,
// out[100] equals in[39] and out[60] is 0.
TEST (ProductInstance, MasterBypassGivesTheInputBackDelayedByTheLatencyWithNoMeterFrame)
{
    for (const char* id : { "jcbb", "jccc" })
    {
        SCOPED_TRACE (id);
        auto instance = makeProductInstance (id);
        ASSERT_NE (instance, nullptr);
        ASSERT_EQ (instance->initialise (48000.0), kOk);
        ASSERT_EQ (instance->setParameterValue (indexOf (*instance, "MasterBypassID"), 1.0), kOk);

        // Cast to the product's class to reach meterRing, which a plain AudioProcessor does not
        // have.
        auto& processor = static_cast<DravikAudioProcessor&> (wrapperOf (instance).getProcessor());
        auto in = noise (instance->numChannels(), 48000);
        juce::AudioBuffer<float> out;
        ASSERT_EQ (processInBlocks (*instance, in, out, 512), kOk);

        for (int ch = 0; ch < in.getNumChannels(); ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), i >= 61 ? in.getSample (ch, i - 61) : 0.0f) << ch << " " << i;

        // A second of audio went by and the meter got nothing.
        std::vector<float> frame { 1.0f, 1.0f };
        // readFrame is given two non-zero values so that an empty vector afterwards can only mean
        // no frame was queued. Once the bypass is off, the frame holds one value per channel: 1
        // for "jcbb", 2 for "jccc".
        processor.meterRing.readFrame (frame);
        EXPECT_TRUE (frame.empty());

        // With the bypass off the processor renders and the meter fills.
        ASSERT_EQ (instance->setParameterValue (indexOf (*instance, "MasterBypassID"), 0.0), kOk);
        ASSERT_EQ (processInBlocks (*instance, in, out, 512), kOk);
        frame = { 1.0f, 1.0f };
        processor.meterRing.readFrame (frame);
        EXPECT_EQ (int (frame.size()), instance->numChannels());
    }
}

// Sets two parameters on one instance, copies its state chunk into a second instance, and checks
// that every value matches and was reported to the host.
TEST (ProductInstance, StateChunkRoundTripsAndEveryValueIsReportedBack)
{
    auto source = makeProductInstance ("jccc");
    ASSERT_NE (source, nullptr);
    const auto rozaz = indexOf (*source, korv::kParameter_DravRozaz);
    const auto outputGain = indexOf (*source, kParameter_GlobalOutputVolume);
    ASSERT_EQ (source->setParameterValue (rozaz, 0.8), kOk);
    ASSERT_EQ (source->setParameterValue (outputGain, 0.25), kOk);

    std::int32_t size = 0;
    // The chunk is sized from getChunkSize, and the bytes actually written (more than 8, starting
    // with the tag "VC2!") are what the second instance is given.
    ASSERT_EQ (source->getChunkSize (identity::stateChunkId, &size), kOk);
    std::vector<char> chunk (static_cast<size_t> (size), 0);
    std::int32_t written = 0;
    ASSERT_EQ (source->getChunk (identity::stateChunkId, chunk.data(), size, &written), kOk);
    ASSERT_GT (written, 8);
    EXPECT_EQ (std::string (chunk.data(), 4), "VC2!");

    auto target = makeProductInstance ("jccc");
    ASSERT_NE (target, nullptr);
    // The host double is attached before setChunk so that every value change the restore reports
    // is captured.
    RecordingHost host;
    target->setHostNotifications (&host);
    ASSERT_EQ (target->setChunk (identity::stateChunkId, chunk.data(), written), kOk);

    std::map<std::string, double> reported;
    // Keyed by parameter id, so a parameter reported more than once counts once and keeps its last
    // value.
    for (const auto& [id, value] : host.reports)
        reported[id] = value;
    // Every parameter except the host's master bypass must have been reported.
    EXPECT_EQ (int (reported.size()), target->numParameters() - 1);   // all but the host's bypass
    EXPECT_EQ (reported.count ("MasterBypassID"), 0u);

    for (int i = 0; i < target->numParameters(); ++i)
    {
        ParameterInfo info;
        ASSERT_EQ (target->getParameterInfo (i, &info), kOk);
        if (std::string (info.id) == "MasterBypassID")
            continue;
        // Two different sentinels make the comparison fail if either getParameterValue writes
        // nothing.
        double restored = -1.0, original = -2.0;
        target->getParameterValue (i, &restored);
        source->getParameterValue (source->findParameter (info.id), &original);
        EXPECT_FLOAT_EQ (float (restored), float (original)) << info.id;
        EXPECT_FLOAT_EQ (float (reported[info.id]), float (restored)) << info.id;
    }
    double value = 0.0;
    target->getParameterValue (rozaz, &value);
    EXPECT_FLOAT_EQ (float (value), 0.8f);
}

// The offline id "jycc" gives a non-realtime processor prepared for 1024-sample blocks with 61
// samples of latency. A single 3000-sample block, larger than that, must re-prepare both the
// processor and the wrapper for 3000. The live id "jccc" stays realtime.
TEST (ProductInstance, ALongBlockPreparesAgainAndOfflineUseIsNonRealtime)
{
    auto offline = makeProductInstance ("jycc");
    ASSERT_NE (offline, nullptr);
    ASSERT_EQ (offline->initialise (44100.0), kOk);
    auto& processor = wrapperOf (offline).getProcessor();
    EXPECT_TRUE (processor.isNonRealtime());
    EXPECT_EQ (processor.getBlockSize(), 1024);
    EXPECT_EQ (offline->latencySamples(), 61);

    auto in = noise (2, 3000);
    juce::AudioBuffer<float> out;
    ASSERT_EQ (processInBlocks (*offline, in, out, 3000), kOk);
    EXPECT_EQ (processor.getBlockSize(), 3000);
    EXPECT_EQ (wrapperOf (offline).getMaximumBlockSize(), 3000);

    auto live = makeProductInstance ("jccc");
    ASSERT_NE (live, nullptr);
    ASSERT_EQ (live->initialise (44100.0), kOk);
    EXPECT_FALSE (wrapperOf (live).getProcessor().isNonRealtime());
}

// One unmeasured 512-sample call per bypass state comes first, so any allocation on the first call
// after a change is not counted. The counter then watches blocks of 512, 1, 37 and 256 samples,
// with the bypass off and then on.
TEST (ProductInstance, ProcessingAllocatesNothingWithOrWithoutTheMasterBypass)
{
    auto instance = makeProductInstance ("jccc");
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->initialise (48000.0), kOk);
    const auto in = noise (2, 512);
    juce::AudioBuffer<float> out (2, 512);
    const float* inputs[] = { in.getReadPointer (0), in.getReadPointer (1) };
    float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1) };
    const auto bypass = indexOf (*instance, "MasterBypassID");

    for (const double bypassed : { 0.0, 1.0 })
    {
        ASSERT_EQ (instance->setParameterValue (bypass, bypassed), kOk);
        ASSERT_EQ (instance->process (inputs, outputs, 2, 512), kOk);   // settle

        AllocationCounter counter;
        for (int block : { 512, 1, 37, 256 })
            ASSERT_EQ (instance->process (inputs, outputs, 2, block), kOk);
        EXPECT_EQ (counter.count(), 0u) << "bypass " << bypassed;
    }
}

// ACFCanUnloadNow reports busy while an instance exists and kOk once the inner scope has destroyed
// it.
TEST (ProductInstance, LibraryReportsWhenItCanBeUnloaded)
{
    {
        auto instance = makeProductInstance ("jccc");
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (ACFCanUnloadNow(), kErrorBusy);
    }
    EXPECT_EQ (ACFCanUnloadNow(), kOk);
}
