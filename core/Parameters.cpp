/*
 * Builds the plug-in's parameters from three pieces: curve pairs that map a 0..1 proportion to a
 * value in a range and back, text functions that write a value with its unit, and factories that
 * wrap them in JUCE parameter objects. createContinuousParameter looks up the map and unmap pair
 * for a ParameterMapping and the text function for a ParameterUnit. A new curve or unit therefore
 * needs an enum entry, a case in curveFor or textFor, and its functions. Each unmap inverts its
 * map within the range, and values outside the range are held at its ends first, except by the log
 * and resampler curves.
 */
#include "core/Parameters.h"

#include <cmath>
#include <limits>

namespace korv
{
namespace
{
// Needs low <= high. A NaN x passes through both std::max and std::min unchanged.
float clampTo (float x, float low, float high)
{
    return std::min (std::max (x, low), high);
}

// Proportion of a value within the range, the value held to the range first.
float proportionOf (float start, float end, float value)
{
    // The range needs end != start, or the division gives a non-finite result. For example,
    // 20..20000 with value 10 is held at 20 and gives 0.
    return (clampTo (value, start, end) - start) / (end - start);
}

// Integer form: truncation toward zero. Values no int can hold saturate (NaN gives 0)
// instead of the undefined conversion.
juce::String integerText (float value)
{
    if (std::isnan (value))
        return juce::String (0);

    // 2147483648 is 2^31, exactly a float. The largest float below it, 2147483520, fits in an int,
    // so these two tests catch every value out of range. Truncation makes -2.7 give "-2".
    if (value >= 2147483648.0f)
        return juce::String (std::numeric_limits<int>::max());

    if (value <= -2147483648.0f)
        return juce::String (std::numeric_limits<int>::min());

    return juce::String ((int) value);
}

// Fixed form: exactly `decimals` digits after the point, never an exponent.
juce::String fixedText (float value, int decimals)
{
    return juce::String ((double) value, decimals, false);
}

// The log curve's scale: the width over (1 - e^-4), divided in double and kept as float.
float logScale (float start, float end)
{
    return (float) ((double) (end - start) / 0.981684360653162);
}

constexpr float logBase = 0.01831564f; // e^-4 in single precision

struct Segment
{
    float x0, y0, x1, y1;
};

// Five linear pieces over equal fifths of the proportion. Each piece ends where the next starts,
// so the curve is continuous from 44 at 0 to 44100 at 1.
constexpr Segment resamplerSegments[] = {
    { 0.0f, 44.0f, 0.2f, 2750.0f },
    { 0.2f, 2750.0f, 0.4f, 5500.0f },
    { 0.4f, 5500.0f, 0.6f, 11000.0f },
    { 0.6f, 11000.0f, 0.8f, 22000.0f },
    { 0.8f, 22000.0f, 1.0f, 44100.0f },
};
} // namespace

void ParameterList::add (std::unique_ptr<juce::RangedAudioParameter> parameter)
{
    // A null entry would only fail later, when the list is moved into the parameter tree.
    if (parameter != nullptr)
        parameters.push_back (std::move (parameter));
}

//==============================================================================
float linearMapFunction (float start, float end, float proportion)
{
    // The proportion is held to 0..1. On 0..100, 0.5 gives 50.
    return start + clampTo (proportion, 0.0f, 1.0f) * (end - start);
}

float linearUnMapFunction (float start, float end, float value)
{
    return proportionOf (start, end, value);
}

float quadraticMapFunction (float start, float end, float proportion)
{
    // p*p is never negative, so only the upper end needs a bound. On 0..100, 0.5 gives 25, and
    // quadraticUnMapFunction returns sqrt(0.25) = 0.5.
    return start + std::min (proportion * proportion, 1.0f) * (end - start);
}

float quadraticUnMapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.5f);
}

float cubicMapFunction (float start, float end, float proportion)
{
    // The cube keeps the sign of a negative proportion, so both ends are bounded.
    return start + clampTo (std::pow (proportion, 3.0f), 0.0f, 1.0f) * (end - start);
}

float cubicUnMapFunction (float start, float end, float value)
{
    // 0.33333334f is the float nearest 1/3.
    return std::pow (proportionOf (start, end, value), 0.33333334f);
}

float synthFilterMapFunction (float start, float end, float proportion)
{
    // Fifth power. On 20..20000, 0.5 gives 20 + 0.03125 * 19980 = 644.375.
    return start + clampTo (std::pow (proportion, 5.0f), 0.0f, 1.0f) * (end - start);
}

float synthFilterUnmapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.2f);
}

float frequencyRangeMapFunction (float start, float end, float proportion)
{
    return start + clampTo (std::pow (proportion, 4.0f), 0.0f, 1.0f) * (end - start);
}

float frequencyRangeUnmapFunction (float start, float end, float value)
{
    return std::pow (proportionOf (start, end, value), 0.25f);
}

float logMapFunction (float start, float end, float proportion)
{
    const float k = logScale (start, end);
    // Proportion 0 gives start + k - k = start, and 1 gives start + k(1 - e^-4) = end. The
    // proportion is not held to 0..1, so values outside it extrapolate along the curve.
    return start + k - k * std::pow (logBase, proportion);
}

float logUnMapFunction (float start, float end, float value)
{
    const float k = logScale (start, end);
    // Inverts the map: start gives -0.25 * log(1) = 0, and end gives -0.25 * log(e^-4) = 1. There
    // is no clamp, so a value at or past start + k makes the log's argument zero or negative.
    return -0.25f * std::log ((start + k - value) / k);
}

// start and end are ignored, because the segments fix the range. At a boundary either neighbouring
// piece gives the same result, since the pieces meet there. Example: 0.5 falls in segment 2,
// giving 5500 + 0.1 * 5500 / 0.2 = 8250. Proportions outside 0..1 extend the first or last piece.
float resamplerFilterMapFunction (float, float, float proportion)
{
    const double v = (double) proportion;
    const int index = v >= 0.8 ? 4 : v >= 0.6 ? 3 : v >= 0.4 ? 2 : v >= 0.2 ? 1 : 0;
    const auto& s = resamplerSegments[index];
    const float width = s.x1 - s.x0;
    return s.y0 + (proportion - s.x0) * (s.y1 - s.y0) / width;
}

// Picks the piece by value and inverts it. 8250 lies in 5500..11000, giving 0.4 + 2750 * 0.2 /
// 5500 = 0.5. Values below 44 or above 44100 extend the end pieces.
float resamplerFilterUnmapFunction (float, float, float value)
{
    const int index = value >= 22000.0f ? 4 : value >= 11000.0f ? 3 : value >= 5500.0f ? 2 : value >= 2750.0f ? 1 : 0;
    const auto& s = resamplerSegments[index];
    const float width = s.x1 - s.x0;
    return s.x0 + (value - s.y0) * width / (s.y1 - s.y0);
}

//==============================================================================
juce::String parameterValueToText (float value, int)
{
    // The unnamed int, the maximum length, is ignored here and by every text function below.
    return integerText (value);
}

juce::String parameterValueToFloatText (float value, int)
{
    return fixedText (value, 2);
}

// -0.0f is not below zero, so it reads "0.0 dB".
juce::String parameterValueToDecibelText (float value, int)
{
    // The sign is written by hand so that -0.04 reads "-0.0 dB".
    return (value < 0.0f ? "-" : "") + fixedText (std::abs (value), 1) + " dB";
}

juce::String parameterValueToSecondsText (float value, int)
{
    // 0.25 gives "0.250 s", 0.75 gives "0.75 s" and 2 gives "2.0 s".
    const int decimals = value < 0.5f ? 3 : value < 1.0f ? 2 : 1;
    return fixedText (value, decimals) + " s";
}

juce::String parameterValueToMsText (float value, int)
{
    // 9.5 gives "9.5 ms", and 12.7 truncates to "12 ms".
    return (value < 10.0f ? fixedText (value, 1) : integerText (value)) + " ms";
}

juce::String parameterValueToHzText (float value, int)
{
    // Fewer decimals as the value grows: 0.5 reads "0.500 Hz", 2 reads "2.00 Hz", 7.5 reads "7.5
    // Hz" and 440.9 reads "440 Hz".
    if (value < 1.0f)
        return fixedText (value, 3) + " Hz";
    if (value < 5.0f)
        return fixedText (value, 2) + " Hz";
    if (value < 10.0f)
        return fixedText (value, 1) + " Hz";
    return integerText (value) + " Hz";
}

juce::String parameterValueToHzKHzText (float value, int)
{
    // The division stays in single precision: 1050 Hz reads "1.0 kHz".
    if (value >= 1000.0f)
        return fixedText (value / 1000.0f, 1) + " kHz";
    // Values below 1000 are truncated, so 999.9 gives "999 Hz".
    return integerText (value) + " Hz";
}

juce::String parameterValueToPercentText (float value, int)
{
    return integerText (value) + " %";
}

juce::String parameterValueToPercentBipolarText (float value, int)
{
    // Maps 0..1 onto -100..100. 0.25 gives (0.5 - 1) * 100 = -50, written "-50 %", and positive
    // results get no plus sign.
    return integerText (((value + value) - 1.0f) * 100.0f) + " %";
}

juce::String parameterValueToNormalisedPercentText (float value, int)
{
    // A 0..1 value written as a percentage, so 0.5 gives "50 %".
    return integerText (value * 100.0f) + " %";
}

juce::String parameterValueToSemitonesText (float value, int)
{
    const auto text = integerText (value);
    // The sign follows the truncated number, so 0.7 reads "0 semi", 3.9 reads "+3 semi" and -2
    // reads "-2 semi".
    return (text.getIntValue() > 0 ? "+" : "") + text + " semi";
}

//==============================================================================
namespace
{
using MapFunction = float (*) (float, float, float);
using TextFunction = juce::String (*) (float, int);

struct Curve
{
    MapFunction map;
    MapFunction unmap;
};

Curve curveFor (ParameterMapping mapping)
{
    switch (mapping)
    {
        case quadratic:       return { quadraticMapFunction, quadraticUnMapFunction };
        case cubic:           return { cubicMapFunction, cubicUnMapFunction };
        case synthFilter:     return { synthFilterMapFunction, synthFilterUnmapFunction };
        case frequencyRange:  return { frequencyRangeMapFunction, frequencyRangeUnmapFunction };
        case log:             return { logMapFunction, logUnMapFunction };
        case resamplerFilter: return { resamplerFilterMapFunction, resamplerFilterUnmapFunction };
        case linear:
        // Any value not listed above also gets the linear pair.
        default:              return { linearMapFunction, linearUnMapFunction };
    }
}

TextFunction textFor (ParameterUnit unit)
{
    switch (unit)
    {
        case floatingPoint:     return parameterValueToFloatText;
        case decibel:           return parameterValueToDecibelText;
        case seconds:           return parameterValueToSecondsText;
        case ms:                return parameterValueToMsText;
        case hz:                return parameterValueToHzText;
        case hzKHz:             return parameterValueToHzKHzText;
        case percent:           return parameterValueToPercentText;
        case percentBipolar:    return parameterValueToPercentBipolarText;
        case normalisedPercent: return parameterValueToNormalisedPercentText;
        case semitones:         return parameterValueToSemitonesText;
        case plain:
        // Any value not listed above also gets the integer text.
        default:                return parameterValueToText;
    }
}
} // namespace

std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String parameterId,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterMapping mapping,
                                                                      ParameterUnit unit)
{
    const auto curve = curveFor (mapping);
    // The range's ends become the start and end passed to every map and unmap call.
    juce::NormalisableRange<float> normalisable (range.getStart(), range.getEnd(), curve.map, curve.unmap);

    // Only a string-from-value function is set, with no value-from-string one. The ParameterID
    // carries version hint 1, as in the choice and bool factories.
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { parameterId, 1 },
        name,
        normalisable,
        defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (textFor (unit)));
}

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String parameterId,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex)
{
    return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { parameterId, 1 }, name, choices, defaultIndex);
}

std::unique_ptr<juce::AudioParameterBool> createBoolParameter (juce::String parameterId,
                                                               juce::String name,
                                                               bool defaultValue)
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { parameterId, 1 }, name, defaultValue);
}
} // namespace korv
