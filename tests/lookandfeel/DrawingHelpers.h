#pragma once

#include "lookandfeel/RecordingContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dravik::test
{
// An image with a recording context over it, and a Graphics drawing through both.
struct Canvas
{
    Canvas (int w, int h) : image (juce::Image::ARGB, w, h, true), context (image), g (context) {}

    juce::Image image;
    RecordingContext context;
    juce::Graphics g;
};

// Paints a component (and its children) the way its window would, into a recorded canvas.
inline void paintInto (Canvas& canvas, juce::Component& component)
{
    component.paintEntireComponent (canvas.g, false);
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::uint32 expected,
                                           int tolerance = 3)
{
    const auto actual = image.getPixelAt (x, y);
    const juce::Colour want (expected);
    const auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getAlpha(), want.getAlpha()) && close (actual.getRed(), want.getRed())
        && close (actual.getGreen(), want.getGreen()) && close (actual.getBlue(), want.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x"
                                         << actual.toString().toStdString() << ", expected 0x"
                                         << want.toString().toStdString();
}

inline ::testing::AssertionResult rectNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected,
                                            float tolerance = 0.01f)
{
    const auto close = [tolerance] (float a, float b) { return std::abs (a - b) <= tolerance; };

    if (close (actual.getX(), expected.getX()) && close (actual.getY(), expected.getY())
        && close (actual.getWidth(), expected.getWidth()) && close (actual.getHeight(), expected.getHeight()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "rectangle " << actual.toString().toStdString() << ", expected "
                                         << expected.toString().toStdString();
}

// The glyph numbers a font gives a text, to compare with recorded glyphs.
inline std::vector<int> glyphNumbers (const juce::Font& font, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);
    return { glyphs.begin(), glyphs.end() };
}

inline std::vector<int> glyphNumbers (const std::vector<DrawOp>& glyphOps)
{
    std::vector<int> result;

    for (const auto& op : glyphOps)
        result.push_back (op.glyph);

    return result;
}

// What a colour gives when painted over an opaque one.
inline juce::Colour over (juce::uint32 top, juce::uint32 bottom)
{
    return juce::Colour (bottom).overlaidWith (juce::Colour (top));
}

inline void saveArtefact (const juce::Image& image, const juce::String& name)
{
    auto folder = artefactFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

// The image laid over an opaque colour, for pictures of drawings meant for a dark toolbar.
inline juce::Image onBackground (const juce::Image& image, juce::uint32 colour)
{
    juce::Image result (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (result);
    g.fillAll (juce::Colour (colour));
    g.drawImageAt (image, 0, 0);
    return result;
}

// Enlarges an image without smoothing so a person can see single pixels.
inline juce::Image magnified (const juce::Image& image, int factor)
{
    juce::Image big (juce::Image::ARGB, image.getWidth() * factor, image.getHeight() * factor, true);
    juce::Graphics g (big);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (image, juce::AffineTransform::scale ((float) factor));
    return big;
}
} // namespace dravik::test
