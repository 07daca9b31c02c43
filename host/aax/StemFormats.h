#pragma once

#include "host/aax/AaxInterface.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace korv::aax
{
// Every stem format the layer offers a processor, in the order they are offered.
const std::vector<StemFormat>& offeredStemFormats();

juce::AudioChannelSet channelSetFor (StemFormat format);
const char* stemFormatName (StemFormat format);
} // namespace korv::aax
