/*
 * Builds the two components declared with BlankButton: a button that only sets its pointing-hand
 * cursor, and a logo. The logo's path is defined once in the unit square and scaled to the
 * component's current size each time it paints.
 */
#include "widgets/BlankButton.h"

BlankButton::BlankButton() : juce::Button ("BlankButton") { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

KorvaneLogo::KorvaneLogo()
{
    // All coordinates lie in 0..1: a bar along the top and two slanted quadrilaterals.
    logoPath.addRectangle (0.0f, 0.0f, 0.33f, 0.12f);

    logoPath.startNewSubPath (0.40f, 0.0f);
    logoPath.lineTo (0.47f, 0.0f);
    logoPath.lineTo (0.73f, 1.0f);
    logoPath.lineTo (0.66f, 1.0f);
    logoPath.closeSubPath();

    logoPath.startNewSubPath (0.92f, 0.0f);
    logoPath.lineTo (1.0f, 0.0f);
    logoPath.lineTo (0.77f, 0.83f);
    logoPath.lineTo (0.73f, 0.70f);
    logoPath.closeSubPath();

    // Starts at 2 by 2, the smallest size paint draws at.
    setSize (2, 2);
    setPaintingIsUnclipped (true);
}

void KorvaneLogo::paint (juce::Graphics& g)
{
    // Returns only when both sides are below 2 px.
    if (getWidth() < 2 && getHeight() < 2)
        return;

    juce::Graphics::ScopedSaveState saved (g);
    // The scale applies to the stroke width as well as the path, and ScopedSaveState removes the
    // transform afterwards.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth(), (float) getHeight()));
    g.setColour (fillColour);
    g.fillPath (logoPath);
    g.setColour (outlineColour);
    g.strokePath (logoPath, juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
}
