#include "lookandfeel/ToolbarButtonLAFs.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

namespace ferro
{
namespace
{
juce::Path makePowerPath()
{
    constexpr float pi = juce::MathConstants<float>::pi;
    juce::Path path;

    // The bar, with semicircular ends.
    path.addRoundedRectangle (0.45f, 0.0f, 0.1f, 0.47f, 0.05f);

    // The ring: the outer arc the long way round through the bottom, back along the inner arc.
    path.addCentredArc (0.5f, 0.555f, 0.5f, 0.445f, 0.0f, 2.1f * pi, 3.9f * pi, true);
    path.addCentredArc (0.5f, 0.555f, 0.415f, 0.36f, 0.0f, 3.86f * pi, 2.14f * pi, false);
    path.closeSubPath();

    return path;
}

void drawCentredText (juce::Graphics& g, juce::Button& button, const juce::Colour& colour, const juce::Font& font)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}
} // namespace

BypassButtonLAF::BypassButtonLAF() : powerPath (makePowerPath()) {}

void BypassButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const bool bypassed = button.getToggleState();

    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::scale ((float) button.getWidth(), (float) button.getHeight()));
    g.setColour (Colours::white.withAlpha ((juce::uint8) (bypassed ? 0x26 : 0xff)));
    g.fillPath (powerPath);
}

NextPresetButtonLAF::NextPresetButtonLAF (int d) : direction (d) {}

void NextPresetButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isHighlighted, bool)
{
    const int h = button.getHeight();
    const float w = (float) button.getWidth();
    const float fh = (float) h;
    const float m = (float) (h / 2);

    juce::Path triangle;

    if (direction == 0)
        triangle.addTriangle (0.0f, m, w, fh, w, 0.0f);
    else if (direction == 1)
        triangle.addTriangle (w, m, 0.0f, fh, 0.0f, 0.0f);
    else
        return;

    g.setColour (isHighlighted ? Colours::hilite : Colours::toolbar);
    g.fillPath (triangle);
}

void ABButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const int w = button.getWidth();
    const int h = button.getHeight();
    const int half = w / 2;
    const bool b = button.getToggleState();

    // The bold face is the embedded one, so the letters never depend on installed fonts.
    juce::Font regular (KVDefaultTypeface());
    regular.setHeight (0.65f * (float) h);
    juce::Font bold (KVBoldTypeface());
    bold.setHeight (0.65f * (float) h);

    g.setColour (b ? Colours::lightGrey : Colours::white);
    g.setFont (b ? regular : bold);
    g.drawText ("A", 0, 0, w - half, h, juce::Justification::centred, false);

    g.setColour (b ? Colours::white : Colours::lightGrey);
    g.setFont (b ? bold : regular);
    g.drawText ("B", w - half, 0, half, h, juce::Justification::centred, false);

    g.setColour (Colours::lightGrey);
    g.setFont (regular);
    g.drawText ("/", 0, 0, w, h, juce::Justification::centred, false);
}

void CopyButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // "copy to B" is a little wider than its button at this size: narrow the letters a little
    // rather than lose the letter that says which way the copy goes.
    auto font = juce::Font (KVDefaultTypeface()).withPointHeight (8.0f);
    const float textWidth = font.getStringWidthFloat (button.getButtonText());
    const float available = (float) button.getWidth();

    if (textWidth > available && textWidth > 0.0f)
        font.setHorizontalScale (juce::jmax (minimumCopyTextScale, available / textWidth));

    drawCentredText (g, button, Colours::lightGrey, font);
}

void UndoButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    // isEnabled() is false inside a disabled parent too.
    drawCentredText (g, button, button.isEnabled() ? Colours::white : Colours::lightGrey,
                     juce::Font (KVDefaultTypeface()).withPointHeight (9.0f));
}
} // namespace ferro
