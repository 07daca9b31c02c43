#include "lookandfeel/Fonts.h"

#include "DravikData.h"

namespace ferro
{
juce::Typeface::Ptr KVDefaultTypeface()
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        DravikData::LatoRegular_ttf, (size_t) DravikData::LatoRegular_ttfSize);
    return face;
}

juce::Typeface::Ptr KVBoldTypeface()
{
    static const juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (
        DravikData::LatoBold_ttf, (size_t) DravikData::LatoBold_ttfSize);
    return face;
}

juce::Font KVBigLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (14.0f); }
juce::Font KVMeterLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (11.5f); }
juce::Font KVFreeLabelFont() { return juce::Font (KVBoldTypeface()).withPointHeight (9.5f); }
juce::Font KVSmallLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (9.0f); }
juce::Font KVSmallValueFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (8.0f); }
} // namespace ferro
