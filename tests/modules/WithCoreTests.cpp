// The product's factory and module inside the real core, as the processor builds them.

#include "core/GlobalIds.h"
#include "core/PluginCore.h"
#include "modules/DravikFreeFactory.h"
#include "modules/DravikFreeParameterIds.h"
#include "support/BareProcessor.h"

#include <gtest/gtest.h>

using dravik::test::BareProcessor;

TEST (DravikFreeWithCore, CoreCreatesTheProductsGlobalsAndModuleParameters)
{
    BareProcessor processor;
    korv::DravikFreeFactory factory;
    // Constructing PluginCore with the factory registers the global parameters and the module's
    // parameters on the bare processor, which is why the test reads the IDs back from
    // processor.getParameters() and not from the core.
    korv::PluginCore core (processor, factory);

    juce::StringArray ids;
    // Only parameters that carry an ID are collected, so a parameter without one would be missed
    // by the count check below.
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            ids.add (withId->getParameterID());

    for (auto& global : { kParameter_GlobalUISize, kParameter_GlobalBypass, kParameter_GlobalInputFader,
                          kParameter_GlobalOutputVolume, kParameter_GlobalAB })
        EXPECT_TRUE (ids.contains (global)) << global;
    EXPECT_FALSE (ids.contains (kParameter_GlobalMix));
    EXPECT_FALSE (ids.contains (kParameter_GlobalMixLock));
    // The five globals checked above plus the module's own parameters, and nothing else, so any
    // extra global such as GlobalMix makes the count fail.
    EXPECT_EQ (ids.size(), 5 + korv::numDravikParameters);

    for (auto& id : { kParameter_GlobalInputFader, kParameter_GlobalOutputVolume })
    {
        const auto& range = core.getParameterTree().getParameter (id)->getNormalisableRange();
        EXPECT_EQ (range.start, -15.0f) << id;
        EXPECT_EQ (range.end, 15.0f) << id;
    }

    // Exactly one module is built into the signal chain, which is why the next test can reach it
    // with at (0).
    EXPECT_EQ (core.getSignalChain().size(), 1u);
}

TEST (DravikFreeWithCore, ModuleReadsRozazThroughTheTree)
{
    BareProcessor processor;
    korv::DravikFreeFactory factory;
    korv::PluginCore core (processor, factory);

    auto& info = core.getSignalChain().at (0)->getModuleInfo();
    ASSERT_EQ ((int) info.parameterValues.size(), korv::numDravikParameters);
    EXPECT_EQ (info.parameterTree, &core.getParameterTree());
    // Rozaz starts at the raw value 0.5, read from the module's atomic without any conversion.
    EXPECT_EQ (info.parameterValues[korv::dravRozaz]->load(), 0.5f);

    auto* rozaz = core.getParameterTree().getParameter (korv::kParameter_DravRozaz);
    ASSERT_NE (rozaz, nullptr);
    // setValueNotifyingHost takes a normalised value, so raw 0.75 is mapped to 0 to 1 first; the
    // module's atomic must then show 0.75 again.
    rozaz->setValueNotifyingHost (rozaz->convertTo0to1 (0.75f));
    EXPECT_FLOAT_EQ (info.parameterValues[korv::dravRozaz]->load(), 0.75f);

    auto* high = core.getParameterTree().getParameter (korv::kParameter_DravHighFrequency);
    high->setValueNotifyingHost (high->convertTo0to1 (5000.0f));
    // EXPECT_NEAR with a 0.5 tolerance, because 5000 passes through the 0-to-1 conversion and back
    // before it is read.
    EXPECT_NEAR (info.parameterValues[korv::dravHighFrequency]->load(), 5000.0f, 0.5f);
}

TEST (DravikFreeWithCore, CoreReportsTheModulesLatency)
{
    BareProcessor processor;
    korv::DravikFreeFactory factory;
    korv::PluginCore core (processor, factory);

    for (double rate : { 44100.0, 96000.0 })
    {
        korv::RenderSpec spec { rate, 2, 480 };
        core.prepare (spec);
        // The reported latency is 61 samples at both 44.1 and 96 kHz, so it does not scale with
        // the rate.
        EXPECT_EQ (core.getLatencyInSamples(), 61) << rate;
    }
}
