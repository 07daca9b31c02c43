#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ferro
{
// The embedded Lato faces. Each is made from the embedded bytes on its first call and then
// shared by every font built from it until JUCE shuts down; safe to call from any thread.
juce::Typeface::Ptr KVDefaultTypeface(); // Lato Regular
juce::Typeface::Ptr KVBoldTypeface();    // Lato Bold

// The editor's fonts. Sizes are point heights, not pixel heights; every call returns a new font.
juce::Font KVBigLabelFont();   // regular, 14 pt
juce::Font KVMeterLabelFont(); // regular, 11.5 pt
juce::Font KVFreeLabelFont();  // bold, 9.5 pt
juce::Font KVSmallLabelFont(); // regular, 9 pt
juce::Font KVSmallValueFont(); // regular, 8 pt
} // namespace ferro
