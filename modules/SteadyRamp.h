#pragma once

#include "core/GainFader.h"

namespace korv
{
// When the fader holds still for the next numSamples samples, advances it past them and gives
// its value: the same state and values as numSamples calls of next(), so a block can use one
// value for all its samples. Returns false, touching nothing, while the fader is ramping.
inline bool takeSteadyValue (GainFader& fader, int numSamples, float& value) noexcept
{
    if (fader.isRamping() || numSamples <= 0)
        return false;

    value = fader.next();
    return true;
}
} // namespace korv
