/*
 * Draws the plug-in's dark controls by overriding the menu look's painting hooks for buttons,
 * toggles, alert windows, text editors, combo boxes, linear sliders, tooltips and table headers.
 * Menu sizes, fonts and the accent colour come from the menuMetrics values handed to the base, and
 * the paint methods read menuFont, menuBoldFont and accentColour from it alongside this class's
 * own colours. Alert windows work in two steps: createAlertWindow colours the window and makes its
 * children invisible, then drawAlertBox paints the buttons in their place on every repaint. Linear
 * sliders go to the shared fader drawing.
 */
#include "lookandfeel/CustomLookAndFeel.h"

#include "lookandfeel/FaderDrawing.h"

#include <algorithm>
#include <cmath>

namespace
{
korv::PopupMenuLAF::Metrics menuMetrics()
{
    // Default fonts: they draw in whatever the installed look gives as the sans-serif face.
    return { 14.0f, 30.0f, 1.625f, juce::Font(), juce::Font(), ferro::Colours::hilite,
             "MMMMM", juce::String::repeatedString ("M", 17) };
}

// Height of the tooltip text, both when it is measured and when it is drawn, and the base of the
// tooltip's height and vertical offset.
constexpr float tooltipFontHeight = 11.0f;
} // namespace

CustomLookAndFeel::CustomLookAndFeel() : korv::PopupMenuLAF (menuMetrics())
{
    // Combo box text takes the accent colour unless a box sets its own.
    setColour (juce::ComboBox::textColourId, accentColour);
}

//==============================================================================
void CustomLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool, bool isDown)
{
    // A pressed button looks the same as a toggled-on one.
    const bool on = button.getToggleState() || isDown;
    const auto bounds = button.getLocalBounds().toFloat();

    // On gives a solid body in the highlight colour; off gives the background colour with a
    // highlight outline below. Both are TextEditor colour IDs looked up through the button, so a
    // value set on the button wins over the look-and-feel's.
    g.setColour (button.findColour (on ? juce::TextEditor::highlightColourId : juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (bounds, buttonCornerSize);

    if (! on)
    {
        g.setColour (button.findColour (juce::TextEditor::highlightColourId));
        // The outline is inset by half the corner size truncated to whole pixels (1.5 becomes 1)
        // and is 1.5 px thick, so it stays within the filled body.
        g.drawRoundedRectangle (bounds.reduced ((float) (int) (buttonCornerSize / 2.0f)), buttonCornerSize,
                                buttonCornerSize / 2.0f);
    }
}

void CustomLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool isDown)
{
    const bool on = button.getToggleState() || isDown;

    // The text takes whichever colour the body does not.
    g.setColour (button.findColour (on ? juce::TextEditor::backgroundColourId : juce::TextEditor::highlightColourId));
    // The text is a fixed 14 px whatever the button's size, drawn without ellipsis.
    g.setFont (g.getCurrentFont().withHeight (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The box sits at the left edge with the label to its right. Worked for 100 × 20: p = 2, s =
    // 20, box (2, 2, 16, 16); the tick area is the box reduced by 3, a 10 px square at (5, 5),
    // stroked from (5, 10) to (9, 15) to (15, 5) at 2.08 px; gap = 4, so the text starts at x 24,
    // 76 px wide, in an 18 px font.
    const int w = button.getWidth();
    const int h = button.getHeight();

    g.setColour (juce::Colours::white);

    const int p = (int) (0.1 * h);
    const int s = juce::jmin (w, h);
    // The box width comes from the smaller side and its height from the height. Both are clamped
    // at zero so a tiny button gives an empty box rather than a negative one.
    const juce::Rectangle<int> box (p, p, juce::jmax (0, s - 2 * p), juce::jmax (0, h - 2 * p));
    const float bh = (float) box.getHeight();

    // Two outlines are drawn: a square one at least 1 px thick and a rounded one with a corner of
    // a tenth of the box height.
    g.drawRect (box, (int) juce::jmax (0.1 * h, 1.0));
    g.drawRoundedRectangle (box.toFloat(), 0.1f * bh, 0.05f * bh);

    if (button.getToggleState())
    {
        const int q = (int) (0.2f * bh);
        const auto tick = box.reduced (q).toFloat();
        const float x0 = tick.getX(), y0 = tick.getY(), tw = tick.getWidth(), th = tick.getHeight();

        juce::Path path;
        path.startNewSubPath (x0, y0 + th / 2.0f);
        path.lineTo (x0 + 0.4f * tw, y0 + th);
        path.lineTo (x0 + tw, y0);
        g.strokePath (path, juce::PathStrokeType (0.13f * bh, juce::PathStrokeType::mitered,
                                                  juce::PathStrokeType::butt));
    }

    // When the button is narrower than it is tall, s equals w and the gap becomes 0, which leaves
    // a zero-width text area. Text that does not fit is drawn with ellipsis.
    const int gap = juce::jmin ((int) (0.2 * h), w - s);
    g.setFont (g.getCurrentFont().withHeight (0.9f * (float) h));
    g.drawText (button.getButtonText(), juce::Rectangle<int> (s + gap, 0, juce::jmax (0, w - s - gap), h),
                juce::Justification::centredLeft, true);
}

//==============================================================================
juce::AlertWindow* CustomLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3,
                                                         juce::MessageBoxIconType iconType, int numButtons,
                                                         juce::Component* associatedComponent)
{
    // The base builds the window, its text and its buttons; only the colours and the child
    // settings change here.
    auto* window = juce::LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                            numButtons, associatedComponent);

    // These are the colours drawAlertBox reads back through findColour.
    window->setColour (juce::AlertWindow::backgroundColourId, backgroundColour);
    window->setColour (juce::AlertWindow::textColourId, juce::Colours::white);
    window->setColour (juce::AlertWindow::outlineColourId, accentColour);

    // The window paints its buttons itself (drawAlertBox); the buttons stay invisible but
    // clickable, and their repaints bring the window's painting along.
    for (auto* child : window->getChildren())
    {
        child->setAlpha (0.0f);
        child->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        child->setRepaintsOnMouseActivity (true);
    }

    return window;
}

void CustomLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                      juce::TextLayout& textLayout)
{
    // The outline colour is reset on every paint, so the border is the accent colour even if
    // something changed it after creation.
    alert.setColour (juce::AlertWindow::outlineColourId, accentColour);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The 2 px stroke is centred on the edge, so its outer half falls outside the component. The
    // fill below is inset by 1 px, which leaves a 1 px accent border.
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), 0.0f, 2.0f);

    const auto inner = alert.getLocalBounds().reduced (1);
    // Clipping to the inner area keeps the fill and everything after it off that border.
    g.reduceClipRegion (inner);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inner.toFloat(), 0.0f);

    // The icon column stays empty: the text moves right to leave room for it.
    const int iconSpace = alert.getAlertType() == juce::MessageBoxIconType::NoIcon ? 0 : 80;
    // The text starts 30 px down and leaves room for the button row plus 20 px. Its height is
    // clamped at zero for very short windows.
    const juce::Rectangle<int> textBounds (inner.getX() + iconSpace, 30, inner.getWidth(),
                                           juce::jmax (0, inner.getHeight() - getAlertWindowButtonHeight() - 20));
    textLayout.draw (g, textBounds.toFloat());

    int k = 0;

    // Only TextButton children are painted, and k counts them in child order. The first one found
    // is the emphasised button, with accent fill and panel-coloured text; the rest get the
    // background fill and accent text.
    for (auto* child : alert.getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (child);

        if (button == nullptr)
            continue;

        const auto r = button->getBounds().toFloat();
        auto fill = k == 0 ? accentColour : backgroundColour;

        // The brightening follows the pointer because each button repaints on mouse activity.
        if (button->isMouseOver (false))
            fill = fill.withMultipliedBrightness (1.32f);

        g.setColour (fill);
        g.fillRoundedRectangle (r, 2.0f);
        g.setColour (accentColour);
        g.drawRoundedRectangle (r, 2.0f, 1.0f);

        // Button text is 40% of the button height, in the menu font.
        g.setFont (menuFont.withHeight (0.4f * (float) button->getHeight()));
        g.setColour (k == 0 ? panelColour : accentColour);
        g.drawText (button->getButtonText(), r, juce::Justification::centred, true);
        ++k;
    }
}

// The title uses the bold menu font at 32 px; the message below uses the regular one at 16 px.
juce::Font CustomLookAndFeel::getAlertWindowTitleFont() { return menuBoldFont.withHeight (32.0f); }

juce::Font CustomLookAndFeel::getAlertWindowFont() { return menuFont.withHeight (16.0f); }

//==============================================================================
// Both drawings work in the editor's own coordinates, so an editor placed anywhere in its
// parent is filled and outlined over its whole area.
void CustomLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour (panelColour);
    g.fillRect (editor.getLocalBounds());
}

void CustomLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.setColour (accentColour);
    // The float drawRect draws its 1 px line inside the rectangle, so it lands on the editor's
    // outermost pixels.
    g.drawRect (editor.getLocalBounds().toFloat(), 1.0f);
}

//==============================================================================
void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                      juce::ComboBox&)
{
    // 0.666 exactly, rounded half to even.
    const int r = (int) std::nearbyint (0.666 * height);
    // Only the arrow is painted here. Worked for 100 × 24: r = 16, cx = 76 + 8 = 84, cy = 12, so
    // the downward triangle has its top corners at (80, 11) and (88, 11) and its point at (84,
    // 17).
    const int cx = (width - height) + r / 2;
    const int cy = height / 2;

    juce::Path arrow;
    arrow.addTriangle ((float) (cx + 4), (float) (cy - 1), (float) cx, (float) (cy + 5), (float) (cx - 4),
                       (float) (cy - 1));
    g.setColour (accentColour);
    g.fillPath (arrow);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const int w = box.getWidth();
    const int h = box.getHeight();

    // The text is right-aligned in a label inset by 1 px that ends 5 px past w − h. For 100 × 24
    // the label is (1, 1, 81, 22), and the font is two thirds of the height in integer division
    // (24 gives 16).
    label.setJustificationType (juce::Justification::right);
    label.setBounds (1, 1, juce::jmax (0, w - h + 5), juce::jmax (0, h - 2));
    label.setFont (juce::Font ((float) (2 * h / 3)));
}

//==============================================================================
void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float, float, float,
                                          juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The position arguments are ignored; the fader fills the slider's own area from (0, 0) and
    // reads its value directly.
    korv::drawFaderSlider (g, width, height, slider);
}

//==============================================================================
juce::Rectangle<int> CustomLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                          juce::Rectangle<int> parentArea)
{
    // The width is the tip's text measured with three extra M's, rounded up. The height is 1.3 ×
    // 11 truncated to 14 px, and the top sits 31 px above the mouse.
    const auto font = menuFont.withHeight (tooltipFontHeight);
    const int w = (int) std::ceil (font.getStringWidthFloat (tipText + "MMM"));
    const int h = (int) (1.3f * tooltipFontHeight);
    const int y = (int) ((float) mouse.y - 20.0f - tooltipFontHeight);

    // Right of the mouse in the left half of the area, ending at the mouse in the right half.
    const int x = parentArea.getX() + parentArea.getWidth() / 2 > mouse.x ? mouse.x + 20 : mouse.x - w;

    // A tooltip window that is a child of the editor is cut at the editor's edge, so a tip that
    // would leave the area is moved inside; one too big for it is held at its left or top edge.
    auto inside = [] (int start, int size, int areaStart, int areaSize)
    { return std::max (areaStart, std::min (start, areaStart + areaSize - size)); };

    // Worked for an area at x 0, 400 wide: a mouse at 190 is in the left half, so a 250 px tip
    // starts at 210. The clamp gives min(210, 150) = 150, moving it inside. A 500 px tip gives
    // min(…, −100) and then max(0, …) = 0.
    return { inside (x, w, parentArea.getX(), parentArea.getWidth()),
             inside (y, h, parentArea.getY(), parentArea.getHeight()), w, h };
}

void CustomLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // This is the same 11 px menu font that getTooltipBounds measured with, so the three extra M's
    // leave a margin around the centred text. The half-pixel accent border is drawn last, on top.
    g.fillAll (panelColour);

    g.setFont (menuFont.withHeight (tooltipFontHeight));
    g.setColour (juce::Colours::white);
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, false);

    g.setColour (accentColour);
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), 0.5f);
}

//==============================================================================
void CustomLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent&,
                                               const juce::String& columnName, int, int width, int height, bool,
                                               bool, int)
{
    g.setColour (juce::Colours::white);
    // Column names use the bold menu font at 60% of the header height, with ellipsis if they do
    // not fit.
    g.setFont (menuBoldFont.withHeight (0.6f * (float) height));
    g.drawText (columnName, 0, 0, width, height, juce::Justification::centred, true);

    // A 1 px accent line runs along the bottom of each column and is skipped for zero-width
    // columns. Sort indicators and hover or press states are not drawn.
    if (width > 0)
    {
        g.setColour (accentColour);
        g.fillRect (0, height - 1, width, 1);
    }
}
