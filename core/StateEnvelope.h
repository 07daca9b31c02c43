#pragma once

#include "core/OutsideXml.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace korv
{
// A plug-in state as hosts keep it: JUCE's envelope around the state's XML, that is a mark
// ("VC2!"), the text's length as four little-endian bytes, the text and a closing zero byte.
inline constexpr size_t stateEnvelopeBytes = 8;

// The most a state can hold that a reader takes: the envelope, the longest text and its zero.
inline constexpr size_t maxStateBytes = stateEnvelopeBytes + maxOutsideXmlBytes + 1;

// Why a state gives no XML.
enum class StateProblem
{
    none,
    notAState,      // shorter than an envelope with text, or without the mark
    noText,         // the stored length is 0
    lengthCutsText, // the text goes on past its stored length, and what that length holds does not read
    unreadable      // the text does not read as a state (damaged, or no XML)
};

struct StateReading
{
    std::unique_ptr<juce::XmlElement> xml;
    StateProblem problem = StateProblem::notAState;
};

// Reads a state the way JUCE's own reader does, with the checks for XML from outside: at most the
// stored length of text, less where the data ends first (hosts' sessions rely on both). The
// plug-in restores what this gives, and tools that check a state file ask it, so both refuse the
// same states.
StateReading readState (const void* data, size_t numBytes);
} // namespace korv
