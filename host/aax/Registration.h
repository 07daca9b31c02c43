#pragma once

#include "host/aax/AaxInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace korv::aax
{
using ProcessorFactory = juce::AudioProcessor* (*)();

// Makes a processor as the layer's wrapper, so the processor knows which wrapper hosts it.
std::unique_ptr<juce::AudioProcessor> makeProcessor (ProcessorFactory factory);

// One processing configuration the processor accepts, with the plug-in IDs it answers for it.
struct ComponentConfig
{
    StemFormat input = StemFormat::none;
    StemFormat output = StemFormat::none;
    FourCharCode nativeId = 0;
    FourCharCode audioSuiteId = 0;
};

// Offers the processor every pair of stem formats and keeps the pairs it accepts. Formats the
// host marks as unsupported are left out, except mono and stereo, which every host runs.
std::vector<ComponentConfig> supportedConfigurations (const juce::AudioProcessor& processor,
                                                      const ICollection* host);

juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor,
                                             StemFormat input, StemFormat output);

// The creation procedures the description registers, made for one processor factory.
struct CreationProcedures
{
    CreateViewProcedure view = nullptr;
    CreateEffectParametersProcedure effectParameters = nullptr;
};

// The whole registration: builds a temporary processor through the factory, describes the
// effect into the collection and destroys the processor. kErrorNullObject, with nothing
// registered, when the collection hands out no descriptor.
Result describeEffect (ICollection* collection, ProcessorFactory factory, const CreationProcedures& procedures);
} // namespace korv::aax
