/*
 * Checks the parameter helpers in four ways. Each map/unmap curve is tested at chosen points and
 * for a rising round trip through its inverse. Each value-to-text formatter is tested at the edges
 * where its number format changes. The factories that build continuous, choice and bool parameters
 * are tested from a curve and a text style, and ParameterList for its ordering. The curve tests
 * call the free functions through one three-float signature, so a single table drives every curve,
 * and the factory tests then check that a built parameter's range and text agree with those same
 * functions.
 */
#include "core/Parameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Fn = float (*) (float, float, float);

// One row of the curve table: the function gets (start, end, in) and must give expected within
// expectClose's tolerance; what and in only label a failure.
struct MapCase
{
    const char* what;
    Fn fn;
    float start, end, in, expected;
};

// Relative tolerance of a few single-precision steps.
void expectClose (float actual, float expected, const char* what, float in)
{
    // Four float epsilons scaled by the expected magnitude, but never less than four epsilons
    // absolute, so a result near zero, such as the linear map's 0 at 0.5, is not held to an
    // impossible relative bound; at 20000 this allows about 0.0095.
    const float tolerance = 4.0f * std::numeric_limits<float>::epsilon() * std::max (1.0f, std::abs (expected));
    EXPECT_NEAR (actual, expected, tolerance) << what << " at " << in;
}
} // namespace

TEST (ParameterCurves, MapAndUnmapAtChosenPoints)
{
    using namespace korv;
    // Map rows take a normalised input and expect a plain value; unmap rows go the other way, and
    // inputs outside the range test clamping. Linear on -15..15 at 0.25 gives -15 + 0.25 × 30 =
    // -7.5 and pins 1.2 to 15. Quadratic on 10..110 at 0.5 gives 10 + 0.25 × 100 = 35 and pins 2.0
    // to 110, yet on 0..100 at -0.5 it expects 25, that is (-0.5)² × 100, so its low side is not
    // pinned. Cubic on 2..10 at 0.5 gives 2 + 0.125 × 8 = 3 and pins both sides.
    const MapCase cases[] = {
        { "linear map", linearMapFunction, -15.0f, 15.0f, 0.5f, 0.0f },
        { "linear map", linearMapFunction, -15.0f, 15.0f, 1.2f, 15.0f },
        { "linear map", linearMapFunction, -15.0f, 15.0f, -0.1f, -15.0f },
        { "linear map", linearMapFunction, -15.0f, 15.0f, 0.25f, -7.5f },
        { "linear unmap", linearUnMapFunction, -15.0f, 15.0f, 20.0f, 1.0f },
        { "linear unmap", linearUnMapFunction, -15.0f, 15.0f, -40.0f, 0.0f },
        { "linear unmap", linearUnMapFunction, -15.0f, 15.0f, 7.5f, 0.75f },

        { "quadratic map", quadraticMapFunction, 0.0f, 100.0f, -0.5f, 25.0f },
        { "quadratic map", quadraticMapFunction, 10.0f, 110.0f, 0.5f, 35.0f },
        { "quadratic map", quadraticMapFunction, 10.0f, 110.0f, 2.0f, 110.0f },
        { "quadratic unmap", quadraticUnMapFunction, 10.0f, 110.0f, 35.0f, 0.5f },
        { "quadratic unmap", quadraticUnMapFunction, 10.0f, 110.0f, 0.0f, 0.0f },

        { "cubic map", cubicMapFunction, 2.0f, 10.0f, -0.5f, 2.0f },
        { "cubic map", cubicMapFunction, 2.0f, 10.0f, 0.5f, 3.0f },
        { "cubic map", cubicMapFunction, 2.0f, 10.0f, 1.5f, 10.0f },
        { "cubic unmap", cubicUnMapFunction, 2.0f, 10.0f, 3.0f, 0.5f },

        { "synthFilter map", synthFilterMapFunction, 0.0f, 32.0f, 0.5f, 1.0f },
        { "synthFilter map", synthFilterMapFunction, 0.0f, 32.0f, -1.0f, 0.0f },
        { "synthFilter unmap", synthFilterUnmapFunction, 0.0f, 32.0f, 1.0f, 0.5f },
        { "synthFilter unmap", synthFilterUnmapFunction, 0.0f, 32.0f, 64.0f, 1.0f },

        { "frequencyRange map", frequencyRangeMapFunction, 20.0f, 20000.0f, 0.5f, 1268.75f },
        { "frequencyRange map", frequencyRangeMapFunction, 20.0f, 20000.0f, 1.0f, 20000.0f },
        { "frequencyRange map", frequencyRangeMapFunction, 20.0f, 20000.0f, 1.5f, 20000.0f },
        { "frequencyRange unmap", frequencyRangeUnmapFunction, 20.0f, 20000.0f, 1268.75f, 0.5f },
        { "frequencyRange unmap", frequencyRangeUnmapFunction, 20.0f, 20000.0f, 10.0f, 0.0f },

        { "log map", logMapFunction, 0.0f, 1.0f, 0.0f, 0.0f },
        { "log map", logMapFunction, 0.0f, 1.0f, 1.0f, 1.0f },
        { "log unmap", logUnMapFunction, 0.0f, 1.0f, 0.0f, 0.0f },
        { "log unmap", logUnMapFunction, 0.0f, 1.0f, 1.0f, 1.0f },
        // start + k (1 - e^-2), k = 19980 / (1 - e^-4)
        { "log map", logMapFunction, 20.0f, 20000.0f, 0.5f, (float) (20.0 + 19980.0 / (1.0 - std::exp (-4.0)) * (1.0 - std::exp (-2.0))) },

        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 0.0f, 44.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 0.1f, 1397.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 0.5f, 8250.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 0.7f, 16500.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 1.0f, 44100.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 500.0f, 900.0f, 0.5f, 8250.0f }, // ignores the range
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, -0.1f, 44.0f - 1353.0f },
        { "resamplerFilter map", resamplerFilterMapFunction, 0.0f, 1.0f, 1.1f, 22000.0f + 1.5f * 22100.0f },
        { "resamplerFilter unmap", resamplerFilterUnmapFunction, 0.0f, 1.0f, 8250.0f, 0.5f },
        { "resamplerFilter unmap", resamplerFilterUnmapFunction, 0.0f, 1.0f, 44.0f, 0.0f },
        { "resamplerFilter unmap", resamplerFilterUnmapFunction, 0.0f, 1.0f, 2750.0f, 0.2f },
        { "resamplerFilter unmap", resamplerFilterUnmapFunction, 0.0f, 1.0f, 44100.0f, 1.0f },
        { "resamplerFilter unmap", resamplerFilterUnmapFunction, 7.0f, 8.0f, 33050.0f, 0.9f },
    };

    // The resamplerFilter rows ignore start and end (500..900 and 7..8 give the same answers as
    // 0..1) and pass through 44, 1397, 8250, 16500 and 44100 at 0, 0.1, 0.5, 0.7 and 1. Outside
    // those points the end segments carry on at their own slope: -0.1 gives 44 - 1353, one more
    // 0.1 step of the first segment below 44, and 1.1 extends the last segment the same way.
    for (const auto& c : cases)
        expectClose (c.fn (c.start, c.end, c.in), c.expected, c.what, c.in);

    // Outside the table's points the resampler curve keeps going rather than clamping.
    EXPECT_LT (resamplerFilterUnmapFunction (0.0f, 1.0f, 20.0f), 0.0f);
    EXPECT_GT (resamplerFilterUnmapFunction (0.0f, 1.0f, 50000.0f), 1.0f);
}

TEST (ParameterCurves, EachCurveRoundTripsThroughItsInverse)
{
    using namespace korv;
    // Each map function paired with its inverse, over a range that includes a negative start for
    // linear and a start just above zero for log.
    struct Curve { const char* what; Fn map; Fn unmap; float start, end; };
    const Curve curves[] = {
        { "linear", linearMapFunction, linearUnMapFunction, -15.0f, 15.0f },
        { "quadratic", quadraticMapFunction, quadraticUnMapFunction, 0.0f, 500.0f },
        { "cubic", cubicMapFunction, cubicUnMapFunction, 1.0f, 1000.0f },
        { "synthFilter", synthFilterMapFunction, synthFilterUnmapFunction, 20.0f, 20000.0f },
        { "frequencyRange", frequencyRangeMapFunction, frequencyRangeUnmapFunction, 20.0f, 20000.0f },
        { "log", logMapFunction, logUnMapFunction, 0.001f, 5.0f },
        { "resamplerFilter", resamplerFilterMapFunction, resamplerFilterUnmapFunction, 0.0f, 1.0f },
    };

    for (const auto& c : curves)
    {
        // Starting at minus infinity lets the first point pass the rising check whatever its
        // value.
        float previous = -std::numeric_limits<float>::infinity();
        // 41 points from 0 to 1 in steps of 0.025, both ends included.
        for (int i = 0; i <= 40; ++i)
        {
            const float p = (float) i / 40.0f;
            const float value = c.map (c.start, c.end, p);
            // The curve must rise strictly; a flat stretch would map several inputs to one value,
            // and the inverse could not give each of them back.
            EXPECT_GT (value, previous) << c.what << " is not rising at " << p;
            // The tolerance is absolute in normalised units, so on frequencyRange's 20..20000 it
            // lets the unmap be off by 2e-4 of the whole travel, not of the value.
            EXPECT_NEAR (c.unmap (c.start, c.end, value), p, 2e-4f) << c.what << " at " << p;
            previous = value;
        }
    }
}

TEST (ParameterTexts, EveryFormatAtItsBoundaries)
{
    using namespace korv;
    using TextFn = juce::String (*) (float, int);
    // A formatter takes the plain value and a maximum length.
    struct Case { TextFn fn; float value; const char* text; };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // Integer formats truncate toward zero and print no minus sign for a zero result (-0.7 and NaN
    // both give "0"), and the plain integer format clamps to the int range, so 1e12 gives
    // 2147483647. Decibels keep one decimal and their sign, so -0.04 shows as "-0.0 dB". Seconds,
    // milliseconds and hertz choose their decimals on the unrounded value: 0.4999 s is still under
    // 0.5, so it keeps three decimals and rounds to "0.500 s", and 9.96 ms gives "10.0 ms" rather
    // than "10 ms".
    const Case cases[] = {
        { parameterValueToText, -1.5f, "-1" },
        { parameterValueToText, 3.99f, "3" },
        { parameterValueToText, -0.7f, "0" },
        { parameterValueToText, nan, "0" },
        { parameterValueToText, 1.0e12f, "2147483647" },
        { parameterValueToFloatText, 3.14159f, "3.14" },
        { parameterValueToFloatText, -2.0f, "-2.00" },
        { parameterValueToFloatText, 1.0e7f, "10000000.00" },
        { parameterValueToDecibelText, -0.04f, "-0.0 dB" },
        { parameterValueToDecibelText, 0.0f, "0.0 dB" },
        { parameterValueToDecibelText, 6.0f, "6.0 dB" },
        { parameterValueToDecibelText, -3.26f, "-3.3 dB" },
        { parameterValueToDecibelText, -15.0f, "-15.0 dB" },
        { parameterValueToSecondsText, 0.25f, "0.250 s" },
        { parameterValueToSecondsText, 0.4999f, "0.500 s" },
        { parameterValueToSecondsText, 0.5f, "0.50 s" },
        { parameterValueToSecondsText, 1.0f, "1.0 s" },
        { parameterValueToMsText, 9.96f, "10.0 ms" },
        { parameterValueToMsText, 10.0f, "10 ms" },
        { parameterValueToMsText, 12.7f, "12 ms" },
        { parameterValueToHzText, 0.5f, "0.500 Hz" },
        { parameterValueToHzText, 1.0f, "1.00 Hz" },
        { parameterValueToHzText, 2.5f, "2.50 Hz" },
        { parameterValueToHzText, 5.0f, "5.0 Hz" },
        { parameterValueToHzText, 9.99f, "10.0 Hz" },
        { parameterValueToHzText, 10.0f, "10 Hz" },
        { parameterValueToHzText, 440.9f, "440 Hz" },
        { parameterValueToHzKHzText, 40.0f, "40 Hz" },
        { parameterValueToHzKHzText, 999.9f, "999 Hz" },
        { parameterValueToHzKHzText, 1000.0f, "1.0 kHz" },
        { parameterValueToHzKHzText, 1050.0f, "1.0 kHz" }, // 1.05 in single precision is just below
        { parameterValueToHzKHzText, 20000.0f, "20.0 kHz" },
        { parameterValueToPercentText, 42.9f, "42 %" },
        { parameterValueToPercentText, -0.7f, "0 %" },
        { parameterValueToPercentBipolarText, 0.0f, "-100 %" },
        { parameterValueToPercentBipolarText, 0.5f, "0 %" },
        { parameterValueToPercentBipolarText, 0.75f, "50 %" },
        { parameterValueToPercentBipolarText, 1.0f, "100 %" },
        { parameterValueToPercentBipolarText, 0.3f, "-39 %" },
        { parameterValueToNormalisedPercentText, 0.2f, "20 %" },
        { parameterValueToNormalisedPercentText, 0.999f, "99 %" },
        { parameterValueToNormalisedPercentText, 1.0f, "100 %" },
        { parameterValueToSemitonesText, 3.7f, "+3 semi" },
        { parameterValueToSemitonesText, -2.5f, "-2 semi" },
        { parameterValueToSemitonesText, 0.4f, "0 semi" },
        { parameterValueToSemitonesText, -0.4f, "0 semi" },
    };

    // Percent bipolar spreads 0..1 over -100..100 and truncates, so 0.3 lands a hair above -40 in
    // single precision and shows as -39. Normalised percent is the value × 100 truncated, so 0.999
    // gives 99. Semitones put a plus sign on positive values but no sign on a truncated zero.
    for (const auto& c : cases)
    {
        // The same text is expected with a maximum length of 100 and of 2: no formatter shortens
        // its text, so "10000000.00" comes back whole even when 2 is given.
        EXPECT_EQ (c.fn (c.value, 100), juce::String (c.text)) << "value " << c.value;
        EXPECT_EQ (c.fn (c.value, 2), juce::String (c.text)) << "the maximum length is not used";
    }
}

TEST (ParameterFactories, ContinuousParameterUsesTheChosenCurveAndText)
{
    // The arguments are ID, name, plain range, default in plain units, curve and text style; the
    // result is checked both through its own interface and as a juce::AudioProcessorParameter.
    auto p = korv::createContinuousParameter ("DravHighFrequency", "High Frequency", { 20.0f, 20000.0f }, 1000.0f,
                                              korv::frequencyRange, korv::hzKHz);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getParameterID(), "DravHighFrequency");
    EXPECT_EQ (p->getName (100), "High Frequency");
    EXPECT_EQ (p->getVersionHint(), 1);
    EXPECT_TRUE (p->getLabel().isEmpty());
    EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);

    const auto& range = p->getNormalisableRange();
    EXPECT_EQ (range.start, 20.0f);
    EXPECT_EQ (range.end, 20000.0f);
    // An interval of 0 means no snapping, so 1234.5 comes back as given.
    EXPECT_EQ (range.interval, 0.0f);
    EXPECT_EQ (range.snapToLegalValue (1234.5f), 1234.5f);
    // The range converts through the frequencyRange curve rather than linearly: 0.5 gives 1268.75,
    // as in the curve table, where a linear range would give 20 + 0.5 × 19980 = 10010.
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.5f), 1268.75f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (1268.75f), 0.5f);

    // get() is in plain units, while getDefaultValue on the base is normalised through the curve's
    // inverse.
    EXPECT_FLOAT_EQ (p->get(), 1000.0f);
    const juce::AudioProcessorParameter& base = *p;
    EXPECT_FLOAT_EQ (base.getDefaultValue(), korv::frequencyRangeUnmapFunction (20.0f, 20000.0f, 1000.0f));
    EXPECT_EQ (p->getCurrentValueAsText(), "1.0 kHz");
    // getText takes a normalised value: 0.5 is 1268.75 Hz, shown in kHz rounded to one decimal as
    // 1.3, and 0 is the range start, shown as 20 Hz.
    EXPECT_EQ (base.getText (0.5f, 0), "1.3 kHz");
    EXPECT_EQ (base.getText (0.0f, 0), "20 Hz");
    // Text to value is the framework's: the number in the text.
    EXPECT_FLOAT_EQ (base.getValueForText ("1268.75"), 0.5f);
}

TEST (ParameterFactories, BipolarAmountAndDecibelGainTexts)
{
    // The bipolar text is centred on the middle of the range: the 0.5 default shows as 0 %, and
    // normalised 0.75 as 50 %.
    auto amount = korv::createContinuousParameter ("DravRozaz", "Rozaz", { 0.0f, 1.0f }, 0.5f, korv::linear,
                                                   korv::percentBipolar);
    EXPECT_EQ (amount->getCurrentValueAsText(), "0 %");
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*amount).getText (0.75f, 0), "50 %");

    auto gain = korv::createContinuousParameter ("InputGain", "InputGain", { -15.0f, 15.0f }, 0.0f, korv::linear,
                                                 korv::decibel);
    const juce::AudioProcessorParameter& gainBase = *gain;
    // A linear -15..15 range puts the plain default 0 at normalised 0.5, and its two ends show as
    // -15.0 dB and 15.0 dB.
    EXPECT_FLOAT_EQ (gainBase.getDefaultValue(), 0.5f);
    EXPECT_EQ (gainBase.getText (0.0f, 0), "-15.0 dB");
    EXPECT_EQ (gainBase.getText (1.0f, 0), "15.0 dB");
}

TEST (ParameterFactories, ChoiceAndBoolParameters)
{
    // Four choices with a default index of 1; the current text is that choice's own string, so no
    // label is added to it.
    auto choice = korv::createChoiceParameter ("GlobalUISize", "GlobalUISize", { "80%", "100%", "125%", "150%" }, 1);
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->getParameterID(), "GlobalUISize");
    EXPECT_EQ (choice->getVersionHint(), 1);
    EXPECT_EQ (choice->choices, juce::StringArray ({ "80%", "100%", "125%", "150%" }));
    EXPECT_EQ (choice->getIndex(), 1);
    EXPECT_EQ (choice->getCurrentValueAsText(), "100%");
    EXPECT_TRUE (choice->getLabel().isEmpty());

    // A bool parameter starts at its given default, and its name is kept apart from its ID, as
    // "Solo" for DravSolo.
    auto on = korv::createBoolParameter ("GlobalBypass", "GlobalBypass", true);
    auto off = korv::createBoolParameter ("DravSolo", "Solo", false);
    EXPECT_TRUE (on->get());
    EXPECT_FALSE (off->get());
    EXPECT_EQ (on->getVersionHint(), 1);
    EXPECT_EQ (off->getName (100), "Solo");
    EXPECT_TRUE (off->getLabel().isEmpty());
}

TEST (ParameterList, KeepsParametersInTheOrderTheyWereAdded)
{
    // The list keeps insertion order, not ID order, so the IDs read c, a, b; four adds leave three
    // parameters.
    korv::ParameterList list;
    list.add (korv::createBoolParameter ("c", "c", false));
    list.add (korv::createContinuousParameter ("a", "a", { 0.0f, 1.0f }, 0.0f, korv::linear, korv::plain));
    list.add (nullptr); // nothing to own: not added
    list.add (korv::createChoiceParameter ("b", "b", { "x", "y" }, 0));

    ASSERT_EQ (list.parameters.size(), 3u);
    EXPECT_EQ (list.parameters[0]->getParameterID(), "c");
    EXPECT_EQ (list.parameters[1]->getParameterID(), "a");
    EXPECT_EQ (list.parameters[2]->getParameterID(), "b");
}
