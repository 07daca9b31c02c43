/*
 * Unwraps a host state envelope. The data must run past the eight envelope bytes and start with
 * the mark. The text parsed is the stored length, cut short where the data ends first.
 */
#include "core/StateEnvelope.h"

#include <cstring>

namespace korv
{
StateReading readState (const void* data, size_t numBytes)
{
    StateReading reading;

    if (data == nullptr || numBytes <= stateEnvelopeBytes || std::memcmp (data, "VC2!", 4) != 0)
        return reading;

    const auto* bytes = static_cast<const char*> (data);
    const auto storedLength = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto available = numBytes - stateEnvelopeBytes;

    if (storedLength == 0)
    {
        reading.problem = StateProblem::noText;
        return reading;
    }

    reading.xml = parseStateXml (bytes + stateEnvelopeBytes, juce::jmin (storedLength, available));

    // The length is blamed only when the byte just past it lies inside the data and is not the
    // closing zero. Example: stored length 10 with 20 bytes available, and a nonzero byte at
    // offset 18.
    if (reading.xml != nullptr)
        reading.problem = StateProblem::none;
    else if (storedLength < available && bytes[stateEnvelopeBytes + storedLength] != 0)
        reading.problem = StateProblem::lengthCutsText;
    else
        reading.problem = StateProblem::unreadable;

    return reading;
}
} // namespace korv
