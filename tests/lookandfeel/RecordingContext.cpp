/*
 * Wraps a software renderer: every call is forwarded so pixels land in the image, while fills and
 * glyphs are also appended to ops with bounds mapped into image coordinates by a transform tracked
 * alongside the renderer's. saveState and restoreState push and pop that tracked state, keeping
 * transform, fill, opacity and font in step with the renderer through nested drawing. shapes and
 * glyphs split ops by kind, keeping recorded order.
 */
#include "lookandfeel/RecordingContext.h"

namespace dravik::test
{
RecordingContext::RecordingContext (const juce::Image& target) : inner (target) {}

std::vector<DrawOp> RecordingContext::shapes() const
{
    std::vector<DrawOp> result;

    for (const auto& op : ops)
        if (op.kind != DrawOp::Kind::glyph)
            result.push_back (op);

    return result;
}

std::vector<DrawOp> RecordingContext::glyphs() const
{
    std::vector<DrawOp> result;

    for (const auto& op : ops)
        if (op.kind == DrawOp::Kind::glyph)
            result.push_back (op);

    return result;
}

// The same composition order as the software renderer's.
void RecordingContext::setOrigin (juce::Point<int> o)
{
    // The new translation is applied before the existing transform: with origin (0, 30) a point
    // (3, 15) lands at (3, 45).
    state.transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (state.transform);
    inner.setOrigin (o);
}

void RecordingContext::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
    inner.addTransform (t);
}

void RecordingContext::saveState()
{
    stack.push_back (state);
    inner.saveState();
}

void RecordingContext::restoreState()
{
    // With nothing saved, the tracked state stays as it is while the call is still forwarded.
    if (! stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }

    inner.restoreState();
}

void RecordingContext::setFill (const juce::FillType& f)
{
    state.fill = f;
    inner.setFill (f);
}

void RecordingContext::setOpacity (float o)
{
    state.opacity = o;
    inner.setOpacity (o);
}

juce::Colour RecordingContext::currentColour() const
{
    // Opacity 0.5 halves the fill colour's alpha.
    return state.fill.colour.withMultipliedAlpha (state.opacity);
}

void RecordingContext::record (DrawOp::Kind kind, juce::Rectangle<float> userBounds)
{
    // Only the bounds are recorded, after mapping through the tracked transform.
    DrawOp op { kind, userBounds.transformedBy (state.transform), currentColour(), {}, {}, 0 };
    ops.push_back (op);
}

void RecordingContext::fillRect (const juce::Rectangle<int>& r, bool replace)
{
    record (DrawOp::Kind::fillRect, r.toFloat());
    inner.fillRect (r, replace);
}

void RecordingContext::fillRect (const juce::Rectangle<float>& r)
{
    record (DrawOp::Kind::fillRect, r);
    inner.fillRect (r);
}

void RecordingContext::fillRectList (const juce::RectangleList<float>& list)
{
    // The list is recorded as its bounding box.
    record (DrawOp::Kind::fillRectList, list.getBounds());
    inner.fillRectList (list);
}

void RecordingContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    DrawOp op { DrawOp::Kind::fillPath, {}, currentColour(), p, {}, 0 };
    // A copy is mapped by the call's transform, then the context's, so bounds are in image
    // coordinates.
    op.path.applyTransform (t.followedBy (state.transform));
    op.bounds = op.path.getBounds();
    ops.push_back (op);
    inner.fillPath (p, t);
}

void RecordingContext::setFont (const juce::Font& f)
{
    state.font = f;
    inner.setFont (f);
}

void RecordingContext::drawGlyph (int glyphNumber, const juce::AffineTransform& t)
{
    juce::Point<float> origin;
    // Mapping the glyph's local origin gives its position; the recorded rectangle has zero size.
    origin.applyTransform (t.followedBy (state.transform));

    DrawOp op { DrawOp::Kind::glyph, { origin.x, origin.y, 0.0f, 0.0f }, currentColour(), {}, state.font,
                glyphNumber };
    ops.push_back (op);
    inner.drawGlyph (glyphNumber, t);
}
} // namespace dravik::test
