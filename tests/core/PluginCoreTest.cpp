/*
 * Drives korv::PluginCore end to end through CoreFixture. It checks how the parameter tree is
 * built from the factory's capabilities and modules, and how the default preset and the GUI size
 * preference are applied at construction. It checks how rendering handles bypass, latency
 * compensation, gain ramps, oversampling and varying host block sizes without allocating. It also
 * checks how state is saved, loaded, switched between A and B, and undone. Helpers write a default
 * preset file into the product folder, make seeded noise, and render a whole buffer in host-sized
 * blocks through views onto one output buffer, so runs can be compared sample by sample.
 */
#include "core/CoreTestDoubles.h"
#include "platform/ApplicationDataFolder.h"
#include "support/AllocationCounter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using dravik::test::CoreFixture;
using dravik::test::TestFactory;

namespace
{
// Lists the IDs of ranged parameters in the processor's own order, so comparing with an expected
// array checks order as well as membership; parameters that are not juce::RangedAudioParameter are
// left out.
juce::StringArray treeIds (korv::PluginCore& core)
{
    juce::StringArray ids;
    for (auto* p : core.getParameterTree().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            ids.add (ranged->getParameterID());
    return ids;
}

// The folder the core uses for the test factory's product, built from the same company and product
// names that TestFactory::createProductInfo returns.
juce::File productFolder() { return korv::platform::productFolder ("TestMaker", "Test Product"); }

void writeDefaultPreset (const juce::String& parameters)
{
    // The path matches the factory's default preset path, "Default/Default Preset", with its "kv"
    // extension under Presets, so any core built after this call finds and loads the file.
    auto file = productFolder().getChildFile ("Presets/Default/Default Preset.kv");
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<TestMaker product=\"Test Product\" version=\"9.9\"><Parameters>"
                          + parameters + "</Parameters></TestMaker>\n");
}

juce::AudioBuffer<float> noise (int channels, int samples, unsigned seed = 1)
{
    // A fixed seed makes every call with the same seed return the same samples, so separate runs
    // can be compared bit for bit.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, dist (rng));
    return b;
}

// Renders a whole signal through the core in host blocks of the given size.
juce::AudioBuffer<float> renderInBlocks (korv::PluginCore& core, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The output starts as a copy of the input and is processed in place, one block at a time.
    auto output = input;
    korv::RenderInfo info;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        // The last block takes what is left: 4000 samples in blocks of 256 give fifteen full
        // blocks and one of 160.
        const int n = juce::jmin (blockSize, input.getNumSamples() - start);
        // A view onto output's own channel pointers from sample start, made without copying, so
        // what the core writes lands directly in output.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, n);
        info.numSamples = n;
        core.render (block, info);
        // Whatever the core runs internally, it must hand numSamples back as the host's block
        // length.
        EXPECT_EQ (info.numSamples, n);
    }
    return output;
}

korv::RenderSpec renderSpec (double rate, int block)
{
    korv::RenderSpec s;
    s.sampleRate = rate;
    // Every spec declares two channels, so mono input is still rendered by a core prepared for
    // stereo.
    s.numChannels = 2;
    s.maximumBlockSize = block;
    return s;
}
} // namespace

TEST (PluginCoreConstruction, TreeHoldsGlobalsByCapabilityThenOneGroupPerModule)
{
    struct Case
    {
        const char* name;
        bool bypass, mix, input, output;
        std::vector<int> modules;
        juce::StringArray expected;
    };

    const std::vector<Case> cases {
        { "product", true, false, true, true, { 0 },
          { "GlobalUISize", "GlobalBypass", "InputGain", "GlobalOutputVolume", "GlobalAB", "M0Amount", "M0Switch" } },
        { "everything", true, true, true, true, { 0, 0 },
          { "GlobalUISize", "GlobalBypass", "GlobalMixLock", "GlobalMix", "InputGain", "GlobalOutputVolume", "GlobalAB",
            "M0Amount", "M0Switch", "M1Amount", "M1Switch" } },
        { "bare", false, false, false, false, {}, { "GlobalUISize", "GlobalAB" } },
    };

    for (const auto& c : cases)
    {
        TestFactory factory;
        factory.caps.hasBypass = c.bypass;
        // A single case flag drives both the mix and the mix-lock capability.
        factory.caps.hasMix = c.mix;
        factory.caps.hasMixLock = c.mix;
        factory.caps.hasInputGain = c.input;
        factory.caps.hasOutputGain = c.output;
        factory.moduleLatencies = c.modules;
        CoreFixture f (factory);

        // Globals come first in a fixed order: UI size, bypass, mix lock, mix, input gain, output
        // volume, A/B. Only UI size and A/B are always present; the others depend on their
        // capability. Each module's parameters follow in chain order.
        EXPECT_EQ (treeIds (f.core), c.expected) << c.name;
        // Globals sit at the top level, and each module adds exactly one subgroup.
        EXPECT_EQ (f.core.getParameterTree().processor.getParameterTree().getSubgroups (false).size(),
                   (int) c.modules.size()) << c.name;
    }
}

TEST (PluginCoreConstruction, ParametersHaveTheirRangesNamesAndGroups)
{
    TestFactory factory;
    CoreFixture f (factory);
    auto& tree = f.core.getParameterTree();

    auto* input = dynamic_cast<juce::AudioParameterFloat*> (tree.getParameter ("InputGain"));
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->getName (100), "InputGain");
    EXPECT_EQ (input->range.start, -15.0f);
    EXPECT_EQ (input->range.end, 15.0f);
    // At its default of 0, the input gain reads as text with one decimal and a dB unit.
    EXPECT_EQ (input->getCurrentValueAsText(), "0.0 dB");

    auto* size = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("GlobalUISize"));
    ASSERT_NE (size, nullptr);
    EXPECT_EQ (size->choices, juce::StringArray ({ "80%", "100%", "125%", "150%" }));
    // Index 1 is the 100% choice, which is the default.
    EXPECT_EQ (size->getIndex(), 1);

    auto groups = tree.processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 1);
    EXPECT_EQ (groups[0]->getID(), "M0");
    EXPECT_EQ (groups[0]->getName(), "M0 module");
}

TEST (PluginCoreConstruction, GuiSizePreferenceSelectsChoice)
{
    struct Case { double percent; int index; };
    // The cases pin the mapping. 80 and -5 give 80%; 90 and 100 give 100%; 101, 125 and 125.9 give
    // 125%; 126 and everything above up to 200 give 150%.
    for (auto c : { Case { 80, 0 }, Case { 90, 1 }, Case { 100, 1 }, Case { 101, 2 }, Case { 125, 2 },
                    Case { 126, 3 }, Case { 150, 3 }, Case { 200, 3 }, Case { -5, 0 }, Case { 125.9, 2 } })
        EXPECT_EQ (korv::PluginCore::guiSizeIndexForPercent (c.percent), c.index) << c.percent;

    // Through the preferences file, a size above the largest lands on the largest choice.
    {
        TestFactory factory;
        CoreFixture f (factory);
        // A choice parameter's raw value is its index.
        EXPECT_EQ (f.raw ("GlobalUISize"), 1.0f); // absent preference: 100 %
        // The preference is stored, so it outlives this fixture and is read by the next core built
        // below.
        f.core.getPreferenceManager().setPreference ("GlobalUISize", 200.0);
    }
    TestFactory factory;
    CoreFixture f (factory);
    auto* size = dynamic_cast<juce::AudioParameterChoice*> (f.core.getParameterTree().getParameter ("GlobalUISize"));
    // 200% lands on the largest choice, index 3, just as guiSizeIndexForPercent gives for 200.
    EXPECT_EQ (size->getIndex(), 3);
    EXPECT_EQ (f.raw ("GlobalUISize"), 3.0f);
}

TEST (PluginCoreConstruction, FirstRunCreatesPresetFoldersAndAppliesNothing)
{
    TestFactory factory;
    CoreFixture f (factory);

    // Construction creates Presets and User under the product folder even when nothing exists
    // there yet.
    EXPECT_TRUE (productFolder().getChildFile ("Presets").isDirectory());
    EXPECT_TRUE (productFolder().getChildFile ("User").isDirectory());

    const auto defaultPath = productFolder().getChildFile ("Presets/Default/Default Preset.kv").getFullPathName();
    EXPECT_EQ (f.core.getPresetManager().getPresetPath(), defaultPath);

    // Both A and B snapshots exist from construction. Each is rooted at the product name with an
    // underscore in place of its space and points at the default preset path.
    for (auto* state : { f.core.getAState(), f.core.getBState() })
    {
        EXPECT_EQ (state->getTagName(), "Test_Product");
        EXPECT_EQ (state->getStringAttribute ("PresetLocation"), defaultPath);
        auto* params = state->getChildByName ("Parameters");
        ASSERT_NE (params, nullptr);
        // There are seven PARAM entries, one per parameter of the default factory's tree, and none
        // has a value because nothing differs from its default yet.
        EXPECT_EQ (params->getNumChildElements(), 7);
        for (auto* p : params->getChildIterator())
            EXPECT_FALSE (p->hasAttribute ("value")) << p->getStringAttribute ("id");
    }

    // With no default preset file on disk, the module parameter keeps its declared default.
    EXPECT_EQ (f.raw ("M0Amount"), 0.25f);
}

TEST (PluginCoreConstruction, ValidDefaultPresetIsAppliedKeepingBypassAndGuiSize)
{
    // The preset turns bypass on and picks the largest UI size; construction applies everything
    // else but keeps those two at their current values.
    writeDefaultPreset ("<PARAM id=\"InputGain\" value=\"6\"/><PARAM id=\"GlobalBypass\" value=\"1\"/>"
                        "<PARAM id=\"GlobalUISize\" value=\"3\"/><PARAM id=\"M0Amount\" value=\"0.75\"/>");
    TestFactory factory;
    CoreFixture f (factory);

    EXPECT_EQ (f.raw ("InputGain"), 6.0f);
    EXPECT_EQ (f.raw ("M0Amount"), 0.75f);
    EXPECT_EQ (f.raw ("GlobalBypass"), 0.0f);
    EXPECT_EQ (f.raw ("GlobalUISize"), 1.0f);

    // The snapshots were taken before the preset: loading one gives the defaults back.
    f.core.loadState (f.core.getAState(), true);
    EXPECT_EQ (f.raw ("InputGain"), 0.0f);
    EXPECT_EQ (f.raw ("M0Amount"), 0.25f);
}

TEST (PluginCoreConstruction, ModulesAreWiredToTheTree)
{
    TestFactory factory;
    CoreFixture f (factory);
    auto& info = factory.modules[0]->getModuleInfo();

    // The module gets a pointer to the tree and one atomic value per parameter, in the order its
    // getParameterList declares them.
    EXPECT_EQ (info.parameterTree, &f.core.getParameterTree());
    ASSERT_EQ (info.parameterValues.size(), 2u);
    f.set ("M0Amount", 0.75f);
    EXPECT_EQ (info.parameterValues[0]->load(), 0.75f);
    f.set ("M0Switch", 1.0f);
    EXPECT_EQ (info.parameterValues[1]->load(), 1.0f);

    // One call per parameter at construction with the tree's value, then the listener follows changes.
    EXPECT_TRUE (factory.modules[0]->changes.contains ("M0Amount=0.25"));
    EXPECT_TRUE (factory.modules[0]->changes.contains ("M0Switch=0"));
    EXPECT_TRUE (factory.modules[0]->changes.contains ("M0Amount=0.75"));
}

//==============================================================================
TEST (PluginCoreRendering, BypassGivesInputDelayedByReportedLatencyWhateverTheGains)
{
    // Runs once without oversampling and once with 4x oversampling.
    for (int factor : { 1, 4 })
    {
        TestFactory factory;
        factory.caps.oversamplingFactor = factor;
        factory.moduleLatencies = { 40 };
        CoreFixture f (factory);
        f.set ("GlobalBypass", 1.0f);
        // Gains set while bypassed must not reach the output.
        f.set ("InputGain", 9.0f);
        f.set ("GlobalOutputVolume", -7.0f);

        auto s = renderSpec (48000.0, 256);
        f.core.prepare (s);
        // Module latency is counted at the module's rate. With factor 4, its 40 samples are 10 at
        // the host rate, and the oversampler adds its own latency on top, so only a lower bound is
        // checked.
        const int latency = f.core.getLatencyInSamples();
        // The module's 40 samples count at its own rate; the oversampler adds its own latency.
        if (factor == 1)
            EXPECT_EQ (latency, 40);
        else
            EXPECT_GT (latency, 10);

        const auto input = noise (2, 4000);
        const auto output = renderInBlocks (f.core, input, 256);
        for (int ch = 0; ch < 2; ++ch)
        {
            // The first latency samples are silent, and every later sample equals the input
            // exactly, shifted by the reported latency.
            for (int i = 0; i < latency; ++i)
                ASSERT_EQ (output.getSample (ch, i), 0.0f);
            for (int i = latency; i < 4000; ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - latency)) << factor << " " << i;
        }
    }
}

TEST (PluginCoreRendering, DryRingSizedByLatencyAndBlockStillDelaysByTheWholeLatency)
{
    // The ring is sized in prepare from the latency and the block: short and long latencies,
    // host blocks shorter and longer than prepared, and a latency past the 44100-sample cap.
    struct Case { int latency; int prepared; int hostBlock; int expectedDelay; };
    // Latency 0 gives no delay. 61 still delays by 61 when 700-sample host blocks arrive against a
    // prepared 512. 3000 with 32-sample blocks spans many blocks. 50000 is limited to a
    // 44100-sample delay.
    for (const auto& c : { Case { 0, 64, 64, 0 }, Case { 61, 64, 64, 61 }, Case { 61, 512, 700, 61 },
                           Case { 3000, 32, 32, 3000 }, Case { 50000, 256, 256, 44100 } })
    {
        TestFactory factory;
        factory.moduleLatencies = { c.latency };
        CoreFixture f (factory);
        f.set ("GlobalBypass", 1.0f);
        auto s = renderSpec (48000.0, c.prepared);
        f.core.prepare (s);

        // 3000 samples beyond the delay leave enough delayed signal to compare.
        const int total = c.expectedDelay + 3000;
        const auto input = noise (2, total, 3);
        const auto output = renderInBlocks (f.core, input, c.hostBlock);
        for (int i = 0; i < total; ++i)
        {
            // On channel 1, zeros are expected before the delay and the shifted input after it.
            const float expected = i < c.expectedDelay ? 0.0f : input.getSample (1, i - c.expectedDelay);
            ASSERT_EQ (output.getSample (1, i), expected) << "latency " << c.latency << ", sample " << i;
        }
    }
}

TEST (PluginCoreRendering, GainsAreExactOnceSettledAndChangesRampWithoutJump)
{
    TestFactory factory;
    CoreFixture f (factory);
    f.set ("InputGain", 6.0f);
    f.set ("GlobalOutputVolume", -3.0f);
    auto s = renderSpec (44100.0, 512);
    f.core.prepare (s);

    juce::AudioBuffer<float> ones (1, 512);
    ones.clear();
    for (int i = 0; i < 512; ++i)
        ones.setSample (0, i, 1.0f);

    // First block takes the gains at once.
    auto out = renderInBlocks (f.core, ones, 512);
    // dB becomes linear gain as 10^(dB/20), written here as dB * 0.05. +6 dB is about 1.995 and -3
    // dB about 0.708, about 1.413 together.
    const float expected = std::pow (10.0f, 6.0f * 0.05f) * std::pow (10.0f, -3.0f * 0.05f);
    for (int i = 0; i < 512; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), expected);

    // A later change ramps over 661 samples, and is exact from then on.
    f.set ("InputGain", 0.0f);
    juce::AudioBuffer<float> longOnes (1, 1024);
    for (int i = 0; i < 1024; ++i)
        longOnes.setSample (0, i, 1.0f);
    out = renderInBlocks (f.core, longOnes, 512);
    const float settled = std::pow (10.0f, -3.0f * 0.05f);
    float previous = expected;
    // Over 661 samples the output falls from about 1.413 to about 0.708, roughly 0.0011 per
    // sample. Each step must therefore go down and stay under 0.002, which a jump would break.
    for (int i = 0; i < 661; ++i)
    {
        const float v = out.getSample (0, i);
        ASSERT_LT (v, previous + 1e-7f);
        ASSERT_LT (previous - v, 0.002f) << i;
        previous = v;
    }
    // Sample 659 is still above the settled value, so the ramp was not cut short.
    EXPECT_GT (out.getSample (0, 659), settled);
    for (int i = 661; i < 1024; ++i)
        ASSERT_EQ (out.getSample (0, i), settled) << i;
}

TEST (PluginCoreRendering, GainAtMinus100SilencesAndZeroSampleBlockOnlyTakesTargets)
{
    TestFactory factory;
    // The range is widened so that -100 dB and -99.9 dB can be set.
    factory.caps.inputGainRange = { -120.0f, 15.0f };
    CoreFixture f (factory);
    auto s = renderSpec (44100.0, 64);
    f.core.prepare (s);

    // At -100 dB the output is exactly zero, while -99.9 dB below still lets some signal through.
    f.set ("InputGain", -100.0f);
    auto out = renderInBlocks (f.core, noise (2, 64), 64);
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);

    // Reset makes the next gain immediate. The later ramp starting exactly at -99.9 dB shows this
    // block ran at that gain rather than ramping up from -100.
    f.core.reset();
    f.set ("InputGain", -99.9f);
    out = renderInBlocks (f.core, noise (2, 64), 64);
    EXPECT_GT (out.getMagnitude (0, 64), 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    korv::RenderInfo info;
    info.numSamples = 0;
    f.set ("InputGain", 0.0f);
    // A zero-sample block takes the 0 dB target but advances nothing.
    f.core.render (empty, info);
    juce::AudioBuffer<float> ones (1, 64);
    for (int i = 0; i < 64; ++i)
        ones.setSample (0, i, 1.0f);
    out = renderInBlocks (f.core, ones, 64);
    // The empty block advanced nothing: the ramp up from -99.9 dB starts at the next sample.
    const float from = std::pow (10.0f, -99.9f * 0.05f);
    // Sample 0 is one step into a 661-sample ramp from -99.9 dB to 0 dB, and sample 63 is 64 steps
    // in.
    EXPECT_NEAR (out.getSample (0, 0), from + (1.0f - from) / 661.0f, 1e-6);
    EXPECT_NEAR (out.getSample (0, 63), from + 64.0f * (1.0f - from) / 661.0f, 1e-5);
}

TEST (PluginCoreRendering, TogglingBypassCrossfadesWithoutClick)
{
    TestFactory factory;
    CoreFixture f (factory);
    f.set ("InputGain", 12.0f);
    auto s = renderSpec (48000.0, 128);
    f.core.prepare (s);

    // Constant 0.25 on both channels makes any jump at the switch show up as a step between
    // neighbouring samples.
    juce::AudioBuffer<float> dc (2, 4096);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            dc.setSample (ch, i, 0.25f);

    auto first = renderInBlocks (f.core, dc, 128);
    f.set ("GlobalBypass", 1.0f);
    auto second = renderInBlocks (f.core, dc, 128);

    // +12 dB is about 3.98 times, so the wet level is about 0.995.
    const float wet = 0.25f * std::pow (10.0f, 12.0f * 0.05f);
    EXPECT_FLOAT_EQ (first.getSample (0, 4095), wet);
    // The gains drop to 0 dB and the mix moves to the dry path, all over 719 samples.
    float previous = first.getSample (0, 4095);
    float largestStep = 0.0f;
    for (int i = 0; i < 4096; ++i)
    {
        // The comparison starts from the last sample of the first run, so a jump at the block
        // boundary counts too.
        largestStep = std::max (largestStep, std::abs (second.getSample (0, i) - previous));
        previous = second.getSample (0, i);
    }
    // Wet to dry is about 0.745 in all. The largest step must stay under a 200th of that, about
    // 0.0037, which switching at once would exceed.
    EXPECT_LT (largestStep, (wet - 0.25f) / 200.0f);
    EXPECT_FLOAT_EQ (second.getSample (0, 4095), 0.25f);
}

TEST (PluginCoreRendering, DryDelayFollowsLatencyChange)
{
    TestFactory factory;
    factory.moduleLatencies = { 10 };
    CoreFixture f (factory);
    f.set ("GlobalBypass", 1.0f);
    auto s = renderSpec (44100.0, 64);
    f.core.prepare (s);
    renderInBlocks (f.core, noise (2, 256), 64);

    // The module's latency is read at prepare, so the change takes effect only with the prepare
    // below.
    factory.modules[0]->latency = 30;
    f.core.prepare (s);
    ASSERT_EQ (f.core.getLatencyInSamples(), 30);

    const auto input = noise (2, 256, 7);
    const auto out = renderInBlocks (f.core, input, 64);
    // Silence over the new 30 samples shows that prepare cleared both the module's ring and the
    // core's dry delay of the earlier noise.
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ (out.getSample (1, i), 0.0f) << i;
    for (int i = 30; i < 256; ++i)
        ASSERT_EQ (out.getSample (1, i), input.getSample (1, i - 30)) << i;
}

TEST (PluginCoreRendering, OversamplingFactorReachesModulesAndRecordsComeBackUnchanged)
{
    TestFactory factory;
    factory.caps.oversamplingFactor = 4;
    CoreFixture f (factory);
    auto s = renderSpec (44100.0, 100);
    f.core.prepare (s);

    // prepare leaves the caller's spec as it was, even though the modules are prepared at a
    // different rate.
    EXPECT_EQ (s.sampleRate, 44100.0);
    EXPECT_EQ (s.maximumBlockSize, 100);
    // The module sees the oversampled rate and block size: 44100 * 4 = 176400 and 100 * 4 = 400.
    EXPECT_EQ (factory.modules[0]->preparedRate, 176400.0);
    EXPECT_EQ (factory.modules[0]->preparedBlock, 400);

    juce::AudioBuffer<float> block (2, 100);
    block.clear();
    korv::RenderInfo info;
    info.numSamples = 100;
    f.core.render (block, info);
    // The module renders 400 samples for each 100-sample host block, and the host's count comes
    // back unchanged.
    EXPECT_EQ (factory.modules[0]->lastNumSamples, 400);
    EXPECT_EQ (info.numSamples, 100);
}

TEST (PluginCoreRendering, OutputDoesNotDependOnHostBlockSizesIncludingLongerThanPrepared)
{
    // Each run builds a fresh core over the same seeded noise, so outputs can differ only by host
    // block size.
    auto run = [] (int block)
    {
        TestFactory factory;
        factory.caps.oversamplingFactor = 2;
        factory.moduleLatencies = { 7 };
        CoreFixture f (factory);
        f.set ("InputGain", 3.0f);
        auto s = renderSpec (48000.0, 512);
        f.core.prepare (s);
        auto input = noise (2, 6000, 3);
        return renderInBlocks (f.core, input, block);
    };

    const auto reference = run (512);
    // The block sizes are 1, then 37, which divides neither 512 nor 6000, then 2000, beyond the
    // prepared 512.
    for (int block : { 1, 37, 2000 })
    {
        const auto out = run (block);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 6000; ++i)
                ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i)) << block << " " << i;
    }
}

TEST (PluginCoreRendering, AudioPathAllocatesNothing)
{
    TestFactory factory;
    factory.caps.oversamplingFactor = 4;
    factory.moduleLatencies = { 12 };
    CoreFixture f (factory);
    auto s = renderSpec (48000.0, 512);
    f.core.prepare (s);

    auto input = noise (2, 512);
    korv::RenderInfo info;
    // Counting starts after prepare, so only the render calls below are measured, and only this
    // thread's allocations are seen.
    dravik::test::AllocationCounter counter;
    for (int block : { 512, 64, 1, 2000 })
    {
        // A view onto input, so each render works in place on the same samples; the 2000 case is
        // clipped to the 512 samples the input holds.
        juce::AudioBuffer<float> b (input.getArrayOfWritePointers(), 2, 0, juce::jmin (block, 512));
        info.numSamples = b.getNumSamples();
        f.core.render (b, info);
    }
    // A one-channel view through a core prepared for two channels must not allocate either.
    juce::AudioBuffer<float> mono (input.getArrayOfWritePointers(), 1, 0, 512);
    info.numSamples = 512;
    f.core.render (mono, info);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (PluginCoreRendering, MonoBlocksThroughTheOversamplerMatchOneChannelOfStereo)
{
    // The oversampler is built for two channels; a mono block must come out as either channel of
    // a stereo block carrying the same audio on both.
    auto run = [] (int channels)
    {
        TestFactory factory;
        factory.caps.oversamplingFactor = 4;
        factory.moduleLatencies = { 12 };
        CoreFixture f (factory);
        auto s = renderSpec (48000.0, 256);
        f.core.prepare (s);
        auto input = noise (1, 3000, 7);
        // Growing to two channels keeps channel 0, and the new channel is filled by the copy
        // below.
        input.setSize (channels, 3000, true);
        if (channels == 2)
            input.copyFrom (1, 0, input, 0, 0, 3000);
        return renderInBlocks (f.core, input, 256);
    };

    const auto mono = run (1);
    const auto stereo = run (2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ (mono.getSample (0, i), stereo.getSample (ch, i)) << ch << " " << i;
    // Makes sure the output is not silent, which would match trivially.
    EXPECT_GT (mono.getMagnitude (0, 1000, 2000), 0.1f);
}

//==============================================================================
TEST (PluginCoreState, SaveThenLoadRestoresEveryParameterAndLocation)
{
    TestFactory factory;
    CoreFixture f (factory);
    f.set ("InputGain", 4.5f);
    f.set ("M0Amount", 0.9f);
    // Bypass and UI size are included to show that a host load restores them, which a preset load
    // does not.
    f.set ("GlobalBypass", 1.0f);
    f.set ("GlobalUISize", 3.0f);
    f.core.getPresetManager().setPresetPath ("/some/where/Preset.kv");

    // Saved at once: the changes just made must be in it.
    juce::XmlElement saved ("Test_Product");
    f.core.handlePresetSave (&saved, true);
    // The preset manager's path is stored in the PresetLocation attribute.
    EXPECT_EQ (saved.getStringAttribute ("PresetLocation"), "/some/where/Preset.kv");

    f.set ("InputGain", -2.0f);
    f.set ("M0Amount", 0.1f);
    f.set ("GlobalBypass", 0.0f);
    f.set ("GlobalUISize", 0.0f);
    f.core.getPresetManager().setPresetPath ("/else/where.kv");

    // true marks a host load: every parameter and the location come back.
    f.core.handlePresetLoad (&saved, true);
    EXPECT_EQ (f.raw ("InputGain"), 4.5f);
    EXPECT_FLOAT_EQ (f.raw ("M0Amount"), 0.9f);
    EXPECT_EQ (f.raw ("GlobalBypass"), 1.0f);
    EXPECT_EQ (f.raw ("GlobalUISize"), 3.0f);
    EXPECT_EQ (f.core.getPresetManager().getPresetPath(), "/some/where/Preset.kv");
}

TEST (PluginCoreState, SaveReplacesParametersChildWhateverItsCaseAndKeepsOtherContent)
{
    TestFactory factory;
    CoreFixture f (factory);
    juce::XmlElement element ("X");
    element.createNewChildElement ("parameters");
    element.createNewChildElement ("Other");
    element.setAttribute ("PresetLocation", "kept");

    // The existing "parameters" child is matched whatever its case, removed, and replaced by a new
    // "Parameters" child appended after the other children. The root's PresetLocation attribute is
    // left as it was.
    f.core.saveState (&element, false);
    EXPECT_EQ (element.getNumChildElements(), 2);
    EXPECT_EQ (element.getChildElement (0)->getTagName(), "Other");
    EXPECT_EQ (element.getChildElement (1)->getTagName(), "Parameters");
    EXPECT_EQ (element.getStringAttribute ("PresetLocation"), "kept");
}

TEST (PluginCoreState, PresetLoadKeepsBypassAndGuiSizeHostLoadRestoresThem)
{
    TestFactory factory;
    CoreFixture f (factory);
    juce::XmlElement preset ("TestMaker");
    auto* params = preset.createNewChildElement ("Parameters");
    for (auto [id, value] : { std::pair { "GlobalBypass", "1" }, { "GlobalUISize", "3" }, { "InputGain", "2" } })
    {
        auto* p = params->createNewChildElement ("PARAM");
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
    }
    preset.setAttribute ("PresetLocation", "/from/host.kv");

    // As a preset load (false), this keeps bypass, UI size and the current location, and takes
    // everything else.
    f.core.handlePresetLoad (&preset, false);
    EXPECT_EQ (f.raw ("GlobalBypass"), 0.0f);
    EXPECT_EQ (f.raw ("GlobalUISize"), 1.0f);
    EXPECT_EQ (f.raw ("InputGain"), 2.0f);
    EXPECT_NE (f.core.getPresetManager().getPresetPath(), "/from/host.kv");

    // The same element loaded as a host load brings back bypass, UI size and location.
    f.core.handlePresetLoad (&preset, true);
    EXPECT_EQ (f.raw ("GlobalBypass"), 1.0f);
    EXPECT_EQ (f.raw ("GlobalUISize"), 3.0f);
    EXPECT_EQ (f.core.getPresetManager().getPresetPath(), "/from/host.kv");

    // From the host without a Parameters child: only the location; empty keeps the current one.
    juce::XmlElement bare ("T");
    // An empty location keeps the current path, and a null element below changes nothing.
    bare.setAttribute ("PresetLocation", "");
    f.core.handlePresetLoad (&bare, true);
    EXPECT_EQ (f.core.getPresetManager().getPresetPath(), "/from/host.kv");
    f.core.handlePresetLoad (nullptr, true);
    EXPECT_EQ (f.raw ("InputGain"), 2.0f);
}

TEST (PluginCoreState, MixAndMixLockAcrossPresetLoads)
{
    struct Case { bool hasLock; bool lockOn; float expectedMix; float expectedLock; };
    // With the lock present and on, a preset keeps the current mix of 0.3. With the lock off, or
    // without the lock capability, the preset's 0.8 is taken, and without the capability the lock
    // reads 0 even after being set on.
    for (auto c : { Case { true, true, 0.3f, 1.0f }, Case { true, false, 0.8f, 0.0f }, Case { false, true, 0.8f, 0.0f } })
    {
        TestFactory factory;
        factory.caps.hasMix = true;
        factory.caps.hasMixLock = c.hasLock;
        CoreFixture f (factory);
        f.set ("GlobalMix", 0.3f);
        f.set ("GlobalMixLock", c.lockOn ? 1.0f : 0.0f);

        juce::XmlElement preset ("TestMaker");
        auto* p = preset.createNewChildElement ("Parameters")->createNewChildElement ("PARAM");
        p->setAttribute ("id", "GlobalMix");
        p->setAttribute ("value", "0.8");

        f.core.handlePresetLoad (&preset, false);
        EXPECT_FLOAT_EQ (f.raw ("GlobalMix"), c.expectedMix) << c.hasLock << c.lockOn;
        EXPECT_EQ (f.raw ("GlobalMixLock"), c.expectedLock) << c.hasLock << c.lockOn;
    }
}

TEST (PluginCoreState, AbSwitchRestoresAAndLoadsClearUndoHistory)
{
    TestFactory factory;
    CoreFixture f (factory);
    auto& core = f.core;

    f.set ("InputGain", 5.0f);
    f.set ("GlobalBypass", 1.0f);
    core.saveState (core.getAState(), true); // leave A
    core.loadState (core.getBState(), true); // B: never saved, so defaults
    // B has never been saved since construction, so it holds no values, and loading it returns
    // everything to its default, bypass included.
    EXPECT_EQ (f.raw ("InputGain"), 0.0f);
    EXPECT_EQ (f.raw ("GlobalBypass"), 0.0f);

    f.set ("InputGain", -4.0f);
    core.saveState (core.getBState(), true); // leave B
    core.loadState (core.getAState(), true); // back to A
    EXPECT_EQ (f.raw ("InputGain"), 5.0f);
    EXPECT_EQ (f.raw ("GlobalBypass"), 1.0f);

    // Undo history: a recorded change, then a load clears it.
    auto& tree = core.getParameterTree();
    // A change recorded straight on the state tree under the undo manager gives the load something
    // to clear.
    tree.undoManager->beginNewTransaction();
    tree.state.getChild (0).setProperty ("value", 1.0f, tree.undoManager);
    EXPECT_TRUE (tree.undoManager->canUndo());
    core.loadState (core.getBState(), true);
    EXPECT_FALSE (tree.undoManager->canUndo());
}

TEST (PluginCoreState, WhatTheTreeDoesNotKnowIsNotSavedAgain)
{
    TestFactory factory;
    CoreFixture f (factory);
    juce::XmlElement chunk ("Test_Product");
    auto* params = chunk.createNewChildElement ("Parameters");
    // One chunk carries a stray attribute, an unknown ID, a duplicate ID with an extra attribute,
    // a 3000-level nest and an unknown element with a 140000-character attribute.
    params->setAttribute ("stray", "x");
    auto param = [params] (const juce::String& tag, const juce::String& id, const juce::String& value)
    {
        auto* p = params->createNewChildElement (tag);
        p->setAttribute ("id", id);
        p->setAttribute ("value", value);
        return p;
    };
    param ("PARAM", "FromAFutureVersion", "0.5");
    param ("PARAM", "InputGain", "2")->setAttribute ("extra", "y");
    param ("PARAM", "InputGain", "3"); // the last one wins, as in the tree itself
    auto* nest = param ("PARAM", "M0Amount", "0.75");
    for (int i = 0; i < 3000; ++i)
        nest = nest->createNewChildElement ("deep"); // 3000 levels in memory: no parser involved
    params->createNewChildElement ("Unknown")->setAttribute ("big", juce::String::repeatedString ("z", 140000));

    f.core.loadState (&chunk, true);
    EXPECT_EQ (f.raw ("InputGain"), 3.0f);
    EXPECT_EQ (f.raw ("M0Amount"), 0.75f);

    juce::XmlElement again ("Test_Product");
    f.core.saveState (&again, true);
    auto* saved = again.getChildByName ("Parameters");
    ASSERT_NE (saved, nullptr);
    // Nothing from the loaded chunk is echoed back: Parameters carries no attributes.
    EXPECT_EQ (saved->getNumAttributes(), 0);
    EXPECT_EQ (saved->getNumChildElements(), 7); // one per parameter of the tree

    juce::StringArray ids;
    for (auto* p : saved->getChildIterator())
    {
        EXPECT_EQ (p->getTagName(), "PARAM");
        EXPECT_EQ (p->getNumChildElements(), 0) << p->getStringAttribute ("id");
        EXPECT_FALSE (p->hasAttribute ("extra"));
        ids.add (p->getStringAttribute ("id"));
    }
    EXPECT_FALSE (ids.contains ("FromAFutureVersion"));
    ids.removeDuplicates (false);
    EXPECT_EQ (ids.size(), 7);
    // The whole save stays under 2000 characters, so neither the long attribute nor the nesting
    // survived.
    EXPECT_LT (again.toString().length(), 2000);
}

TEST (PluginCoreState, UnreadableStoredValueLeavesParameterAtDefault)
{
    // Non-finite values would pass every clamp; text that is no number would read as 0.
    for (auto bad : { "nan", "inf", "-inf", "junk", "", "0,5", "1e300", "-1e39", "5 dB" })
    {
        TestFactory factory;
        CoreFixture f (factory);
        // Non-default values are set first, so the checks show that a bad value falls back to the
        // default rather than keeping the previous value.
        f.set ("InputGain", 7.0f);
        f.set ("M0Amount", 0.5f);
        juce::XmlElement chunk ("Test_Product");
        auto* parameters = chunk.createNewChildElement ("Parameters");
        for (auto id : { "InputGain", "M0Amount" })
        {
            auto* p = parameters->createNewChildElement ("PARAM");
            p->setAttribute ("id", id);
            p->setAttribute ("value", bad);
        }

        f.core.loadState (&chunk, true);
        // 0 dB and 0.25 are the declared defaults, not the 7 and 0.5 set above.
        EXPECT_EQ (f.raw ("InputGain"), 0.0f) << bad;
        EXPECT_EQ (f.raw ("M0Amount"), 0.25f) << bad;
    }

    // Numbers in every form the tree writes still load.
    for (auto [text, value] : { std::pair { " -4.5 ", -4.5f }, { "-1e1", -10.0f }, { "+2", 2.0f }, { "3.", 3.0f } })
    {
        TestFactory factory;
        CoreFixture f (factory);
        juce::XmlElement chunk ("Test_Product");
        auto* p = chunk.createNewChildElement ("Parameters")->createNewChildElement ("PARAM");
        p->setAttribute ("id", "InputGain");
        p->setAttribute ("value", text);
        f.core.loadState (&chunk, true);
        EXPECT_FLOAT_EQ (f.raw ("InputGain"), value) << text;
    }
}

TEST (PluginCoreState, PresetLoadCarriesTheLastFiniteValuesPastOnesAHostSetToNoNumber)
{
    TestFactory factory;
    factory.caps.hasMix = true;
    factory.caps.hasMixLock = true;
    CoreFixture f (factory);
    f.set ("GlobalMix", 0.3f);
    f.set ("GlobalMixLock", 1.0f);
    f.set ("GlobalUISize", 2.0f);

    // JUCE's range conversion warns about a host's NaN; what the load does after it is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each parameter that a preset load keeps is set to NaN through the host path.
    for (auto id : { "GlobalBypass", "GlobalMix", "GlobalMixLock", "GlobalUISize" })
        f.core.getParameterTree().getParameter (id)->setValueNotifyingHost (nan);

    juce::XmlElement preset ("TestMaker");
    auto* p = preset.createNewChildElement ("Parameters")->createNewChildElement ("PARAM");
    p->setAttribute ("id", "InputGain");
    p->setAttribute ("value", "2");
    f.core.handlePresetLoad (&preset, false);

    // The kept parameters show their last finite values: bypass its default 0, mix 0.3, the lock
    // on, and UI size index 2. The preset's input gain still applies.
    EXPECT_EQ (f.raw ("GlobalBypass"), 0.0f);
    EXPECT_FLOAT_EQ (f.raw ("GlobalMix"), 0.3f);
    EXPECT_EQ (f.raw ("GlobalMixLock"), 1.0f);
    EXPECT_EQ (f.raw ("GlobalUISize"), 2.0f);
    EXPECT_EQ (f.raw ("InputGain"), 2.0f);
}

TEST (PluginCoreState, TheFirstChangeOfAParameterUndoesLikeEveryLaterOne)
{
    TestFactory factory;
    CoreFixture f (factory);
    auto& tree = f.core.getParameterTree();
    auto& undo = *tree.undoManager;
    auto flush = [&tree] { tree.copyState(); }; // what the tree's timer does
    flush();
    EXPECT_FALSE (undo.canUndo());

    // Two first changes in one transaction, then a later one in the next.
    undo.beginNewTransaction();
    // Both parameters change for the first time inside one transaction.
    f.set ("InputGain", 5.0f);
    f.set ("M0Amount", 0.9f);
    flush();
    ASSERT_TRUE (undo.canUndo());

    // What is saved does not depend on it: values only for what was changed.
    juce::XmlElement saved ("Test_Product");
    f.core.saveState (&saved, false);
    for (auto* p : saved.getChildByName ("Parameters")->getChildIterator())
    {
        const auto id = p->getStringAttribute ("id");
        EXPECT_EQ (p->hasAttribute ("value"), id == "InputGain" || id == "M0Amount") << id;
    }

    undo.beginNewTransaction();
    f.set ("InputGain", -3.0f);
    flush();

    // The first undo returns to 5 dB. The second reverts both first changes together, to the
    // defaults 0 dB and 0.25, after which nothing is left to undo.
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (f.raw ("InputGain"), 5.0f);
    EXPECT_TRUE (undo.undo());
    EXPECT_EQ (f.raw ("InputGain"), 0.0f);
    EXPECT_EQ (f.raw ("M0Amount"), 0.25f);
    EXPECT_FALSE (undo.canUndo());
    flush(); // the undone values reach the tree between the steps, as they do in use

    // Redo replays the same two transactions in order.
    EXPECT_TRUE (undo.redo());
    EXPECT_EQ (f.raw ("InputGain"), 5.0f);
    EXPECT_FLOAT_EQ (f.raw ("M0Amount"), 0.9f);
    EXPECT_TRUE (undo.redo());
    EXPECT_EQ (f.raw ("InputGain"), -3.0f);
}

TEST (PluginCoreState, ConstructionAndPresetLoadsLeaveNothingToUndo)
{
    // The default preset turns the bypass on, which the load then keeps off, as any later preset
    // load does: once flushed, neither leaves an undo step.
    writeDefaultPreset ("<PARAM id=\"GlobalBypass\" value=\"1\"/><PARAM id=\"InputGain\" value=\"6\"/>");
    TestFactory factory;
    CoreFixture f (factory);
    auto& tree = f.core.getParameterTree();
    // Flushing first means any change left over from construction would show up as an undo step.
    tree.copyState();
    EXPECT_FALSE (tree.undoManager->canUndo());

    // A later load of the default preset behaves the same way: values applied, bypass kept off, no
    // undo step.
    f.core.getPresetManager().loadDefaultPreset();
    tree.copyState();
    EXPECT_FALSE (tree.undoManager->canUndo());
    EXPECT_EQ (f.raw ("InputGain"), 6.0f);
    EXPECT_EQ (f.raw ("GlobalBypass"), 0.0f);
}

TEST (PluginCoreState, AfterALoadTheAudioAndTheNextSaveTakeTheLoadedValueEvenWhereTheParameterHadIt)
{
    // A host sets +3 dB, then +inf: the parameter goes to its range end (+15 dB), the audio keeps
    // +3 dB. A state or preset that holds exactly +15 dB sends no change notification, yet from
    // then on +15 dB is what plays and what is saved.
    for (const bool fromHost : { true, false })
    {
        SCOPED_TRACE (fromHost ? "host state" : "preset");
        TestFactory factory;
        CoreFixture f (factory);
        f.set ("InputGain", 3.0f);
        {
            const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
            f.core.getParameterTree().getParameter ("InputGain")->setValueNotifyingHost (std::numeric_limits<float>::infinity());
        }
        ASSERT_EQ (f.raw ("InputGain"), 15.0f);

        juce::XmlElement stored (fromHost ? "Test_Product" : "TestMaker");
        auto* p = stored.createNewChildElement ("Parameters")->createNewChildElement ("PARAM");
        p->setAttribute ("id", "InputGain");
        p->setAttribute ("value", "15");
        // The stored 15 equals what the parameter already reads, yet the load must still reach
        // both the audio and the next save.
        f.core.handlePresetLoad (&stored, fromHost);

        auto s = renderSpec (44100.0, 512);
        f.core.prepare (s);
        juce::AudioBuffer<float> ones (1, 512);
        juce::FloatVectorOperations::fill (ones.getWritePointer (0), 1.0f, 512);
        const auto out = renderInBlocks (f.core, ones, 512);
        // +15 dB is 10^0.75, about 5.62, so the output follows the loaded value and not the +3 dB
        // the audio had kept.
        EXPECT_FLOAT_EQ (out.getSample (0, 511), std::pow (10.0f, 15.0f * 0.05f));

        juce::XmlElement saved ("Test_Product");
        f.core.handlePresetSave (&saved, false);
        auto* parameters = saved.getChildByName ("Parameters");
        ASSERT_NE (parameters, nullptr);
        auto* inputGain = parameters->getChildByAttribute ("id", "InputGain");
        ASSERT_NE (inputGain, nullptr);
        // The saved state holds 15 as well.
        EXPECT_EQ (inputGain->getDoubleAttribute ("value"), 15.0);
    }
}
