/*
 * Checks the module's parameter list against a table of IDs, names, parameter types, ranges,
 * defaults and default texts, and checks several value-to-text mappings. Further tests check that
 * each getParameterList call builds new parameter objects and check the module's info record
 * before binding. The factory's capabilities, product info, parsing of version text and signal
 * chain are tested too. Parameters are reached by list index and by the enum constants, so list
 * order is part of what these tests hold fixed.
 */
#include "modules/DravikFreeFactory.h"
#include "modules/DravikFreeModule.h"
#include "modules/DravikFreeParameterIds.h"

#include <gtest/gtest.h>

namespace
{
// Picks the JUCE parameter class that the dynamic_cast below must find.
enum class Kind { continuous, toggle, choice };

struct Expected
{
    const char* id;
    const char* name;
    Kind kind;
    float start, end, defaultValue;
    // Text shown at the default value; for Rozaz the raw default 0.5 reads "0 %" because its text
    // runs from -100 % at 0 to 100 % at 1.
    const char* defaultText;
};

// IDs, display names, ranges, defaults and default texts, in list order.
const std::vector<Expected> expectedParameters {
    { "DravRozaz", "Rozaz", Kind::continuous, 0.0f, 1.0f, 0.5f, "0 %" },
    { "DravStereoLink", "stereo link", Kind::toggle, 0.0f, 1.0f, 0.0f, "Off" },
    { "DravSoftClip", "soft clip", Kind::toggle, 0.0f, 1.0f, 0.0f, "Off" },
    { "DravSolo", "solo", Kind::toggle, 0.0f, 1.0f, 0.0f, "Off" },
    { "DravStereoMode", "StereoMode", Kind::choice, 0.0f, 2.0f, 0.0f, "stereo" },
    { "DravMode", "Mode", Kind::choice, 0.0f, 1.0f, 0.0f, "Soft" },
    { "DravAttack", "Attack", Kind::continuous, 0.0f, 1.0f, 0.5f, "50 %" },
    { "DravLowFrequency", "Low Frequency", Kind::continuous, 20.0f, 20000.0f, 40.0f, "40 Hz" },
    { "DravHighFrequency", "High Frequency", Kind::continuous, 20.0f, 20000.0f, 20000.0f, "20.0 kHz" },
    { "DravSmoother", "Smoother", Kind::continuous, 0.0f, 1.0f, 0.2f, "20 %" },
    { "DravMix", "Mix", Kind::continuous, 0.0f, 1.0f, 1.0f, "100 %" },
};

// Text the host sees for a raw value.
juce::String textOf (juce::RangedAudioParameter& p, float value)
{
    // getText takes a normalised value, so the raw value is converted first; 100 is the maximum
    // text length.
    return p.getText (p.convertTo0to1 (value), 100);
}
} // namespace

TEST (DravikFreeParameters, ElevenParametersAsTabled)
{
    korv::DravikFreeModule module;
    auto list = module.getParameterList();
    // An assertion, so a list of the wrong length never makes the loop index past its end.
    ASSERT_EQ (list.parameters.size(), expectedParameters.size());

    for (size_t i = 0; i < expectedParameters.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        auto& p = *list.parameters[i];
        // Labels every failure in this iteration with the parameter ID.
        SCOPED_TRACE (e.id);

        EXPECT_EQ (p.getParameterID(), e.id);
        EXPECT_EQ (p.getName (100), e.name);
        EXPECT_EQ (p.getLabel(), "");

        switch (e.kind)
        {
            // ASSERT_NE ends this test at the first parameter of the wrong class.
            case Kind::continuous: ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr); break;
            case Kind::toggle: ASSERT_NE (dynamic_cast<juce::AudioParameterBool*> (&p), nullptr); break;
            case Kind::choice: ASSERT_NE (dynamic_cast<juce::AudioParameterChoice*> (&p), nullptr); break;
        }

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.start);
        EXPECT_FLOAT_EQ (range.end, e.end);
        // The tolerance scales with the default: 1e-3 for defaults up to 1, and 20 for the 20000
        // Hz default.
        EXPECT_NEAR (p.convertFrom0to1 (p.getDefaultValue()), e.defaultValue, 1e-3f * std::max (1.0f, e.defaultValue));
        // A new parameter holds its default, so its current text is the default text.
        EXPECT_EQ (p.getCurrentValueAsText(), e.defaultText);
    }

    // The constants the rest of the program binds through are the same IDs.
    const juce::String* ids[] = { &korv::kParameter_DravRozaz, &korv::kParameter_DravStereoLink,
                                  &korv::kParameter_DravSoftClip, &korv::kParameter_DravSolo,
                                  &korv::kParameter_DravStereoMode, &korv::kParameter_DravMode,
                                  &korv::kParameter_DravAttack, &korv::kParameter_DravLowFrequency,
                                  &korv::kParameter_DravHighFrequency, &korv::kParameter_DravSmoother,
                                  &korv::kParameter_DravMix };
    // The ids array follows the table's order.
    for (size_t i = 0; i < expectedParameters.size(); ++i)
        EXPECT_EQ (*ids[i], expectedParameters[i].id);
}

TEST (DravikFreeParameters, CurvesAndTexts)
{
    korv::DravikFreeModule module;
    auto list = module.getParameterList();
    // Indexed by the enum constants, so this also checks that enum order matches list order.
    auto& rozaz = *list.parameters[korv::dravRozaz];
    auto& low = *list.parameters[korv::dravLowFrequency];

    EXPECT_EQ (textOf (rozaz, 0.0f), "-100 %");
    EXPECT_EQ (textOf (rozaz, 1.0f), "100 %");
    // Raw 0.75 maps to 2 * 0.75 - 1 = 0.5, shown as "50 %".
    EXPECT_EQ (textOf (rozaz, 0.75f), "50 %");
    EXPECT_FLOAT_EQ (rozaz.convertFrom0to1 (0.25f), 0.25f); // linear

    // frequencyRange: proportion 0.5 is 20 + 0.5^4 * 19980.
    EXPECT_NEAR (low.convertFrom0to1 (0.5f), 1268.75f, 1e-2f);
    // One decimal in kHz from 1000 Hz up, as with "20.0 kHz" in the table; below 1000 Hz whole Hz
    // are shown, as with "40 Hz".
    EXPECT_EQ (textOf (low, 1000.0f), "1.0 kHz");

    auto& stereoMode = dynamic_cast<juce::AudioParameterChoice&> (*list.parameters[korv::dravStereoMode]);
    auto& mode = dynamic_cast<juce::AudioParameterChoice&> (*list.parameters[korv::dravMode]);
    EXPECT_EQ (stereoMode.choices, juce::StringArray ({ "stereo", "mid", "side" }));
    EXPECT_EQ (mode.choices, juce::StringArray ({ "Soft", "Hard" }));
    // For a choice the raw value is the choice index, so 2 is the third entry.
    EXPECT_EQ (textOf (stereoMode, 2.0f), "side");
    EXPECT_EQ (textOf (mode, 1.0f), "Hard");
}

TEST (DravikFreeParameters, EveryCallBuildsFreshParametersWithTheSameIds)
{
    korv::DravikFreeModule module;
    auto first = module.getParameterList();
    auto second = module.getParameterList();
    ASSERT_EQ (first.parameters.size(), second.parameters.size());
    for (size_t i = 0; i < first.parameters.size(); ++i)
    {
        // A new object on each call, with the same ID, name and default.
        EXPECT_NE (first.parameters[i].get(), second.parameters[i].get());
        EXPECT_EQ (first.parameters[i]->getParameterID(), second.parameters[i]->getParameterID());
        EXPECT_EQ (first.parameters[i]->getName (100), second.parameters[i]->getName (100));
        EXPECT_EQ (first.parameters[i]->getDefaultValue(), second.parameters[i]->getDefaultValue());
    }
}

TEST (DravikFreeModuleIdentity, InfoRecordIsTheModulesOwn)
{
    korv::DravikFreeModule module;
    auto& info = module.getModuleInfo();
    EXPECT_EQ (info.moduleId, "Drav");
    EXPECT_EQ (info.moduleName, "Dravik");
    // A new module has no tree and no value slots; ModuleFixture fills the slots by pushing
    // addresses.
    EXPECT_EQ (info.parameterTree, nullptr);
    EXPECT_TRUE (info.parameterValues.empty());
    EXPECT_EQ (info.latencyInSamples, 61);   // fixed by the oversampler's filters, known before a prepare

    std::atomic<float> value { 0.75f };
    info.parameterValues.push_back (&value);
    // getModuleInfo returns the same record each time, so values pushed earlier are still there.
    EXPECT_EQ (&module.getModuleInfo(), &info);
    EXPECT_EQ (module.getModuleInfo().parameterValues.at (0)->load(), 0.75f);
}

TEST (DravikFreeFactory, Capabilities)
{
    korv::DravikFreeFactory factory;
    const auto c = factory.pluginCapabilities();
    EXPECT_FALSE (c.hasPresetBar);
    EXPECT_TRUE (c.hasBypass);
    EXPECT_FALSE (c.hasMix);
    EXPECT_FALSE (c.hasMixLock);
    EXPECT_TRUE (c.hasOutputGain);
    EXPECT_EQ (c.outputGainRange, juce::Range<float> (-15.0f, 15.0f));
    EXPECT_TRUE (c.hasInputGain);
    EXPECT_EQ (c.inputGainRange, juce::Range<float> (-15.0f, 15.0f));
    // The plugin-level factor is 1 even though the module's latency comes from its own
    // oversampler.
    EXPECT_EQ (c.oversamplingFactor, 1);
}

TEST (DravikFreeFactory, ProductInfo)
{
    korv::DravikFreeFactory factory;
    // The default constructor's version text; the parts in ProductInfo below are read from it.
    EXPECT_EQ (factory.version, "1.0.1");
    const auto info = factory.createProductInfo();
    EXPECT_EQ (info.company, "Korvane");
    EXPECT_EQ (info.productName, "Dravik");
    EXPECT_EQ (info.version, "1.0.1");
    EXPECT_EQ (info.presetExtension, "kv");
    EXPECT_EQ (info.defaultPresetPath, "Default/Default Preset");
    EXPECT_EQ (info.major, 1);
    EXPECT_EQ (info.minor, 0);
    EXPECT_EQ (info.patch, 1);

    // A second call must give the same fields.
    const auto again = factory.createProductInfo();
    EXPECT_EQ (again.company, info.company);
    EXPECT_EQ (again.productName, info.productName);
    EXPECT_EQ (again.version, info.version);
    EXPECT_EQ (again.presetExtension, info.presetExtension);
    EXPECT_EQ (again.defaultPresetPath, info.defaultPresetPath);
    EXPECT_EQ (std::tie (again.major, again.minor, again.patch), std::tie (info.major, info.minor, info.patch));
}

TEST (DravikFreeFactory, VersionNumbersFromTheVersionText)
{
    struct Case { const char* text; int major, minor, patch; };
    // Missing parts read as 0; a leading space is skipped and reading stops at the first
    // non-digit, so "5beta" gives 5; a minus sign is read and "x" gives 0; a part past the third
    // is ignored.
    const std::vector<Case> cases {
        { "1.0.1", 1, 0, 1 },
        { "2", 2, 0, 0 },
        { "", 0, 0, 0 },
        { "3.12", 3, 12, 0 },
        { " 4.5beta.6.7", 4, 5, 6 },  // reading stops at the first non-digit; extra tokens ignored
        { "-1.x.9", -1, 0, 9 },
        { "5.\"6.7\".8", 5, 0, 8 },   // a quoted dot does not split; the quote is not a digit
    };

    for (const auto& c : cases)
    {
        korv::DravikFreeFactory factory (c.text);
        const auto info = factory.createProductInfo();
        // The version text is kept as given, including any spaces, letters or quotes.
        EXPECT_EQ (info.version, c.text);
        EXPECT_EQ (info.major, c.major) << c.text;
        EXPECT_EQ (info.minor, c.minor) << c.text;
        EXPECT_EQ (info.patch, c.patch) << c.text;
    }
}

TEST (DravikFreeFactory, EachChainHoldsOneNewModule)
{
    korv::DravikFreeFactory factory;
    auto first = factory.createSignalChain();
    auto second = factory.createSignalChain();
    // Each chain holds exactly one module.
    ASSERT_EQ (first.size(), 1u);
    ASSERT_EQ (second.size(), 1u);
    EXPECT_NE (dynamic_cast<korv::DravikFreeModule*> (first[0].get()), nullptr);
    // Each call creates a new module instance.
    EXPECT_NE (first[0].get(), second[0].get());
    EXPECT_EQ (first[0]->getModuleInfo().moduleId, "Drav");
}
