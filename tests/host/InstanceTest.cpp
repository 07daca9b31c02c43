/*
 * Tests the instance layer between a host and a JUCE processor, using ProbeProcessor, whose static
 * record notes prepares, processed blocks and the real-time flag it saw. Each test builds an
 * instance from a type code with makeInstance and initialises it with a sample rate. It then
 * drives processing, parameters, state chunks and host notifications through IPluginInstance, and
 * uses probeOf to check the processor behind it. The record is shared by all instances, so the
 * fixture clears it before and after every test.
 */
#include "host/HostDoubles.h"
#include "host/ProbeProcessor.h"

#include "host/aax/PluginIdentity.h"

#include <gtest/gtest.h>

#include <map>

using namespace korv::aax;
using namespace korv::offline;
using namespace dravik::test;

namespace
{
struct Instance : ::testing::Test
{
    void SetUp() override { ProbeProcessor::resetRecord(); }
    void TearDown() override { ProbeProcessor::resetRecord(); }
};

ProbeProcessor& probeOf (InstancePtr& instance)
{
    // Valid only for an instance made from ProbeProcessor::create.
    return static_cast<ProbeProcessor&> (wrapperOf (instance).getProcessor());
}
} // namespace

TEST_F (Instance, EachPluginIdMakesItsLayoutAndMode)
{
    const struct
    {
        const char* id;
        int channels;
        bool offline;
    } cases[] = { { "jcbb", 1, false }, { "jybb", 1, true }, { "jccc", 2, false }, { "jycc", 2, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto instance = makeInstance (&ProbeProcessor::create, c.id);
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (instance->numChannels(), c.channels);
        ASSERT_EQ (instance->initialise (48000.0), kOk);
        EXPECT_EQ (wrapperOf (instance).getProcessor().getTotalNumInputChannels(), c.channels);

        // Offline use marks the processor non-real-time, and the processor sees it while it renders.
        auto in = noise (c.channels, 256);
        juce::AudioBuffer<float> out;
        ASSERT_EQ (processInBlocks (*instance, in, out, 256), kOk);
        // The flag is checked both after processing and as the record took it inside processing,
        // so a flag set only after the render would fail the second check.
        EXPECT_EQ (wrapperOf (instance).getProcessor().isNonRealtime(), c.offline);
        EXPECT_EQ (ProbeProcessor::record.nonRealtimeWhileProcessing.back(), c.offline);
    }
}

TEST_F (Instance, RefusesUnknownIdsAndMismatchedCalls)
{
    InstanceFactory factory (&ProbeProcessor::create);
    IPluginInstance* made = nullptr;
    // An unknown code fails without setting the out pointer; a known code with a null out pointer
    // fails too.
    EXPECT_EQ (factory.createInstance (fourCharCode ("jcdd"), &made), kErrorInvalidArgument);
    EXPECT_EQ (made, nullptr);
    EXPECT_EQ (factory.createInstance (fourCharCode ("jccc"), nullptr), kErrorInvalidArgument);

    auto instance = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (instance, nullptr);
    auto in = noise (2, 64);
    juce::AudioBuffer<float> out (2, 64);
    // Processing before initialise is refused, and so is a sample rate of 0; after a good
    // initialise, a mono buffer on the stereo instance is refused.
    EXPECT_EQ (processInBlocks (*instance, in, out, 64), kErrorNotInitialised);
    EXPECT_EQ (instance->initialise (0.0), kErrorInvalidArgument);
    ASSERT_EQ (instance->initialise (44100.0), kOk);
    auto mono = noise (1, 64);
    EXPECT_EQ (processInBlocks (*instance, mono, out, 64), kErrorInvalidArgument);
}

TEST_F (Instance, PublishesTheProcessorsParametersAndItsOwnMasterBypass)
{
    auto instance = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (instance, nullptr);

    std::vector<std::string> ids;
    for (int i = 0; i < instance->numParameters(); ++i)
    {
        ParameterInfo info;
        ASSERT_EQ (instance->getParameterInfo (i, &info), kOk);
        ids.emplace_back (info.id);
    }
    // The processor's own parameters come first in their order, and the instance's bypass comes
    // last.
    EXPECT_EQ (ids, (std::vector<std::string> { "Gain", "Flag", "Mode", "MasterBypassID" }));

    ParameterInfo bypass;
    ASSERT_EQ (instance->getParameterInfo (instance->findParameter ("MasterBypassID"), &bypass), kOk);
    EXPECT_STREQ (bypass.name, "Master Bypass");
    // The bypass starts off and is marked as a boolean parameter.
    EXPECT_EQ (bypass.defaultNormalised, 0.0);
    EXPECT_EQ (bypass.isBoolean, 1);
    double value = -1.0;
    ASSERT_EQ (instance->getParameterValue (instance->findParameter ("MasterBypassID"), &value), kOk);
    EXPECT_EQ (value, 0.0);

    // Plain values in the parameter's own units.
    const auto gain = instance->findParameter ("Gain");
    double normalised = 0.0;
    // plainToNormalised goes through the probe's Gain range: 1.5 comes out as 0.75, and setting
    // 0.75 puts 1.5 back in the processor's tree.
    ASSERT_EQ (instance->plainToNormalised (gain, 1.5, &normalised), kOk);
    EXPECT_DOUBLE_EQ (normalised, 0.75);
    ASSERT_EQ (instance->setParameterValue (gain, normalised), kOk);
    EXPECT_FLOAT_EQ (*probeOf (instance).tree.getRawParameterValue ("Gain"), 1.5f);

    // An unknown ID gives -1, and an index past the end gives kErrorUnknownParameter.
    EXPECT_EQ (instance->findParameter ("Nope"), -1);
    EXPECT_EQ (instance->setParameterValue (99, 0.5), kErrorUnknownParameter);
}

TEST_F (Instance, MasterBypassHandsTheInputBackWithoutProcessing)
{
    auto instance = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->initialise (48000.0), kOk);
    ASSERT_EQ (instance->setParameterValue (instance->findParameter ("MasterBypassID"), 1.0), kOk);

    auto in = noise (2, 3000);
    juce::AudioBuffer<float> out;
    // 3000 samples in blocks of 512 include a short last block.
    ASSERT_EQ (processInBlocks (*instance, in, out, 512), kOk);
    // With the bypass on, no block reaches the processor and every output sample equals its input
    // sample.
    EXPECT_EQ (ProbeProcessor::record.blocksProcessed, 0);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < in.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i)) << ch << " " << i;

    // Off again: the processor renders.
    ASSERT_EQ (instance->setParameterValue (instance->findParameter ("MasterBypassID"), 0.0), kOk);
    ASSERT_EQ (processInBlocks (*instance, in, out, 512), kOk);
    EXPECT_GT (ProbeProcessor::record.blocksProcessed, 0);
    // The probe halves its input, so half the input shows that the processor rendered.
    EXPECT_EQ (out.getSample (0, 10), 0.5f * in.getSample (0, 10));
}

TEST_F (Instance, PreparesAgainOnlyForABlockLongerThanTheLastMaximum)
{
    auto instance = makeInstance (&ProbeProcessor::create, "jycc");
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->initialise (48000.0), kOk);
    // initialise prepares once with a maximum block of 1024 before any audio arrives.
    EXPECT_EQ (ProbeProcessor::record.preparedBlockSizes, std::vector<int> { 1024 });

    const struct
    {
        int block;
        std::vector<int> prepared;
    } steps[] = {
        { 1024, { 1024 } },
        { 1025, { 1024, 1025 } },
        { 512, { 1024, 1025 } },
        { 1025, { 1024, 1025 } },
        { 4096, { 1024, 1025, 4096 } },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.block);
        auto in = noise (2, step.block);
        juce::AudioBuffer<float> out;
        ASSERT_EQ (processInBlocks (*instance, in, out, step.block), kOk);
        EXPECT_EQ (ProbeProcessor::record.preparedBlockSizes, step.prepared);
        // The long block itself is processed whole, after the new prepare.
        EXPECT_EQ (out.getSample (1, step.block - 1), 0.5f * in.getSample (1, step.block - 1));
    }
    // The wrapper keeps the largest size it has prepared for.
    EXPECT_EQ (wrapperOf (instance).getMaximumBlockSize(), 4096);
}

TEST_F (Instance, ChunkRoundTripsAndEveryValueIsReportedBackAfterARestore)
{
    auto source = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (source, nullptr);
    // One chunk, under the code for "juce"; lookup goes by exact code, so "JUCE" is unknown.
    EXPECT_EQ (source->numChunks(), 1);
    EXPECT_EQ (source->chunkId (0), fourCharCode ("juce"));

    source->setParameterValue (source->findParameter ("Gain"), 0.25);
    source->setParameterValue (source->findParameter ("Mode"), 1.0);

    std::int32_t size = 0;
    // Size first, then a buffer of exactly that size, which the copy must fill.
    ASSERT_EQ (source->getChunkSize (fourCharCode ("juce"), &size), kOk);
    ASSERT_GT (size, 0);
    std::vector<char> chunk (static_cast<size_t> (size), 0);
    std::int32_t written = 0;
    ASSERT_EQ (source->getChunk (fourCharCode ("juce"), chunk.data(), size, &written), kOk);
    EXPECT_EQ (written, size);
    EXPECT_EQ (source->getChunkSize (fourCharCode ("JUCE"), &size), kErrorUnknownChunk);

    auto target = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (target, nullptr);
    RecordingHost host;
    target->setHostNotifications (&host);
    // The bypass is the host's, not part of the state, and is never reported.
    target->setParameterValue (target->findParameter ("MasterBypassID"), 1.0);
    // Clearing after the bypass change leaves only what the restore itself reports.
    host.reports.clear();

    ASSERT_EQ (target->setChunk (fourCharCode ("juce"), chunk.data(), written), kOk);

    // Keeps the last report per ID, so a parameter reported more than once still counts once.
    std::map<std::string, double> last;
    for (const auto& [id, value] : host.reports)
        last[id] = value;
    // Three IDs: every state parameter reported, and none for the bypass.
    EXPECT_EQ (last.size(), 3u);
    EXPECT_EQ (last.count ("MasterBypassID"), 0u);
    EXPECT_DOUBLE_EQ (last["Gain"], 0.25);
    EXPECT_DOUBLE_EQ (last["Flag"], 0.0);   // unchanged by the chunk and still reported
    EXPECT_DOUBLE_EQ (last["Mode"], 1.0);

    // Source and target must hold the very same value for each state parameter.
    for (const auto& id : { "Gain", "Flag", "Mode" })
    {
        double a = -1.0, b = -2.0;
        source->getParameterValue (source->findParameter (id), &a);
        target->getParameterValue (target->findParameter (id), &b);
        EXPECT_EQ (a, b) << id;
    }
}

TEST_F (Instance, ReportsChangesMadeInsideThePluginButNotTheHostsOwn)
{
    auto instance = makeInstance (&ProbeProcessor::create, "jccc");
    ASSERT_NE (instance, nullptr);
    RecordingHost host;
    instance->setHostNotifications (&host);

    // A value the host sets itself is not echoed back to it.
    instance->setParameterValue (instance->findParameter ("Gain"), 0.3);
    EXPECT_TRUE (host.reports.empty());

    auto* flag = probeOf (instance).tree.getParameter ("Flag");
    // A change made inside the plug-in, as an editor makes one, is reported along with its gesture
    // begin and end.
    flag->beginChangeGesture();
    flag->setValueNotifyingHost (1.0f);
    flag->endChangeGesture();
    EXPECT_EQ (host.reports, (std::vector<std::pair<std::string, double>> { { "Flag", 1.0 } }));
    EXPECT_EQ (host.gestures, (std::vector<std::string> { "+Flag", "-Flag" }));
}

TEST_F (Instance, LibraryCanUnloadOnlyWhenItsObjectsAreGone)
{
    // Counted against whatever other tests left alive: one instance is one live object, and
    // leaving the scope brings the count back.
    const auto before = numLiveObjects();
    {
        auto instance = makeInstance (&ProbeProcessor::create, "jccc");
        ASSERT_NE (instance, nullptr);
        EXPECT_EQ (numLiveObjects(), before + 1);
    }
    EXPECT_EQ (numLiveObjects(), before);
}
