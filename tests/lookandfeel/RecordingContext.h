#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace dravik::test
{
// One thing a drawing asked of the graphics context, in device (image) coordinates.
struct DrawOp
{
    enum class Kind
    {
        fillRect,     // Graphics::fillRect, fillAll
        fillRectList, // Graphics::drawRect (an outline of four rectangles)
        fillPath,     // paths, rounded rectangles, strokes, ellipses
        glyph         // one glyph of a text
    };

    Kind kind;
    juce::Rectangle<float> bounds; // rectangle, rectangle list or path bounds; a glyph's origin as position
    juce::Colour colour;           // the fill colour with the context's opacity applied
    juce::Path path;               // fillPath only, transformed to device coordinates
    juce::Font font;               // glyph only
    int glyph = 0;                 // glyph only
};

// A graphics context that records what is drawn and forwards everything to a software
// renderer, so the same drawing can be checked both for its geometry and its pixels.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    explicit RecordingContext (const juce::Image& target);

    std::vector<DrawOp> ops;

    // Everything except glyphs.
    std::vector<DrawOp> shapes() const;
    std::vector<DrawOp> glyphs() const;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }

    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner.clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }

    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override { inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }

    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { inner.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { inner.drawLine (l); }

    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        float opacity = 1.0f;
        juce::Font font;
    };

    juce::Colour currentColour() const;
    void record (DrawOp::Kind, juce::Rectangle<float> userBounds);

    juce::LowLevelGraphicsSoftwareRenderer inner;
    State state;
    std::vector<State> stack;
};
} // namespace dravik::test
