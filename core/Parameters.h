/*
 * Declares the curve and unit kinds that a continuous parameter is built from, the map, unmap and
 * text functions behind them, the list in which a module gathers its parameters, and factories for
 * continuous, choice and bool parameters. A caller picks a ParameterMapping and a ParameterUnit
 * and passes them to createContinuousParameter, which turns each into its matching functions.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace korv
{
// Value curve of a continuous parameter.
enum ParameterMapping : int
{
    // curveFor treats any value not listed here as linear.
    linear = 0,
    quadratic,
    cubic,
    synthFilter,
    frequencyRange,
    log,
    // Ignores the range passed to it; its values run from 44 to 44100 over the proportion.
    resamplerFilter
};

// Value-to-text format of a continuous parameter.
enum ParameterUnit : int
{
    // textFor gives any value not listed here the plain integer text.
    plain = 0,
    floatingPoint,
    decibel,
    seconds,
    ms,
    hz,
    hzKHz,
    percent,
    percentBipolar,
    // Writes a 0..1 value as a percentage, while percentBipolar writes 0..1 as -100..100.
    normalisedPercent,
    semitones
};

// The parameters a module contributes to the tree, in the order they were added.
struct ParameterList
{
    // Null parameters are dropped rather than stored.
    void add (std::unique_ptr<juce::RangedAudioParameter> parameter);

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
};

// Map: proportion 0..1 to value. Unmap: value to proportion.
float linearMapFunction (float start, float end, float proportion);
float linearUnMapFunction (float start, float end, float value);
// Each unmap inverts its map on the range, and the linear and power-curve unmaps hold the value to
// the range first.
float quadraticMapFunction (float start, float end, float proportion);
float quadraticUnMapFunction (float start, float end, float value);
float cubicMapFunction (float start, float end, float proportion);
float cubicUnMapFunction (float start, float end, float value);
float synthFilterMapFunction (float start, float end, float proportion);
float synthFilterUnmapFunction (float start, float end, float value);
float frequencyRangeMapFunction (float start, float end, float proportion);
float frequencyRangeUnmapFunction (float start, float end, float value);
// Neither log function holds its input to the range.
float logMapFunction (float start, float end, float proportion);
float logUnMapFunction (float start, float end, float value);
float resamplerFilterMapFunction (float start, float end, float proportion);
float resamplerFilterUnmapFunction (float start, float end, float value);

// Every text function ignores maximumLength; the signature matches the string-from-value function
// of JUCE's float parameter attributes.
juce::String parameterValueToText (float value, int maximumLength);
juce::String parameterValueToFloatText (float value, int maximumLength);
juce::String parameterValueToDecibelText (float value, int maximumLength);
juce::String parameterValueToSecondsText (float value, int maximumLength);
juce::String parameterValueToMsText (float value, int maximumLength);
juce::String parameterValueToHzText (float value, int maximumLength);
juce::String parameterValueToHzKHzText (float value, int maximumLength);
juce::String parameterValueToPercentText (float value, int maximumLength);
juce::String parameterValueToPercentBipolarText (float value, int maximumLength);
juce::String parameterValueToNormalisedPercentText (float value, int maximumLength);
juce::String parameterValueToSemitonesText (float value, int maximumLength);

// range supplies the start and end passed to the curve functions; each factory here sets version
// hint 1 in the ParameterID.
std::unique_ptr<juce::AudioParameterFloat> createContinuousParameter (juce::String parameterId,
                                                                      juce::String name,
                                                                      juce::Range<float> range,
                                                                      float defaultValue,
                                                                      ParameterMapping mapping,
                                                                      ParameterUnit unit);

std::unique_ptr<juce::AudioParameterChoice> createChoiceParameter (juce::String parameterId,
                                                                   juce::String name,
                                                                   juce::StringArray choices,
                                                                   int defaultIndex);

std::unique_ptr<juce::AudioParameterBool> createBoolParameter (juce::String parameterId,
                                                               juce::String name,
                                                               bool defaultValue);
} // namespace korv
