#include "lookandfeel/Fonts.h"

#include "DravikData.h"

namespace ferro
{
namespace
{
// The faces cache the glyphs they draw, and those are JUCE objects: the faces go when JUCE shuts
// down, before its leak check, not when the library is unloaded. A later call makes them again.
class EmbeddedFaces final : private juce::DeletedAtShutdown
{
public:
    ~EmbeddedFaces() override { clearSingletonInstance(); }

    const juce::Typeface::Ptr regular = juce::Typeface::createSystemTypefaceFor (
        DravikData::LatoRegular_ttf, (size_t) DravikData::LatoRegular_ttfSize);
    const juce::Typeface::Ptr bold = juce::Typeface::createSystemTypefaceFor (
        DravikData::LatoBold_ttf, (size_t) DravikData::LatoBold_ttfSize);

    JUCE_DECLARE_SINGLETON (EmbeddedFaces, false)
};

JUCE_IMPLEMENT_SINGLETON (EmbeddedFaces)
} // namespace

juce::Typeface::Ptr KVDefaultTypeface() { return EmbeddedFaces::getInstance()->regular; }
juce::Typeface::Ptr KVBoldTypeface() { return EmbeddedFaces::getInstance()->bold; }

juce::Font KVBigLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (14.0f); }
juce::Font KVMeterLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (11.5f); }
juce::Font KVFreeLabelFont() { return juce::Font (KVBoldTypeface()).withPointHeight (9.5f); }
juce::Font KVSmallLabelFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (9.0f); }
juce::Font KVSmallValueFont() { return juce::Font (KVDefaultTypeface()).withPointHeight (8.0f); }
} // namespace ferro
