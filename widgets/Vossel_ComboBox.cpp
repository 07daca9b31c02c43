/*
 * Draws and binds the kit's combo boxes. The drawing lives in two free functions, so the combo
 * look here and the default look give the same outline, arrow and label placement. Vossel_ComboBox
 * fills its items from a choice parameter before it hands the box to an attachment. Items added
 * from 1 put choice i under item ID i + 1.
 */
#include "widgets/Vossel_ComboBox.h"

#include "lookandfeel/Colours.h"

namespace korv
{
void drawKitComboBox (juce::Graphics& g, int width, int height, juce::ComboBox& box)
{
    g.setColour (korv::Colours::text);
    // The half-pixel inset keeps the 0.5-wide stroke inside the bounds, and the corners are
    // rounded by 6.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 6.0f,
                            0.5f);

    const auto w = (float) box.getWidth();
    // A 24 px high box gives t = 9, so the arrow runs from y 9 down to its tip at 14.
    const auto t = (float) ((box.getHeight() - 5) / 2); // integer division truncates toward zero
    juce::Path arrow;
    // A downward triangle 8 wide and 5 tall, its tip 12 px in from the right edge, placed by the
    // box's own width rather than the width argument.
    arrow.addTriangle (w - 16.0f, t, w - 12.0f, t + 5.0f, w - 8.0f, t);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

void positionKitComboBoxText (juce::ComboBox& box, juce::Label& label, const juce::Font& font)
{
    // The label starts 5 px in and ends 10 px short of the right edge.
    label.setBounds (5, 0, box.getWidth() - 15, box.getHeight());

    if (label.getJustificationType() != juce::Justification::centredLeft)
        label.setJustificationType (juce::Justification::centredLeft);

    // The label's text colour follows the box's textColourId each time the label is positioned.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setFont (font);
}

void Vossel_ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                       juce::ComboBox& box)
{
    drawKitComboBox (g, width, height, box);
}

juce::Font Vossel_ComboBoxLAF::getComboBoxFont (juce::ComboBox&) { return juce::Font (13.0f, juce::Font::plain); }

void Vossel_ComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    positionKitComboBoxText (box, label, getComboBoxFont (box));
}

Vossel_ComboBox::Vossel_ComboBox (juce::AudioProcessorValueTreeState& stateToUse)
    : juce::ComboBox (juce::String()), state (stateToUse)
{
    setColour (juce::ComboBox::backgroundColourId, korv::Colours::transparent);
    setColour (juce::ComboBox::textColourId, korv::Colours::text);
    setColour (juce::ComboBox::outlineColourId, korv::Colours::text);
    setColour (juce::ComboBox::buttonColourId, korv::Colours::text);
    setColour (juce::ComboBox::arrowColourId, korv::Colours::text);
    setColour (juce::ComboBox::focusedOutlineColourId, korv::Colours::text);
}

Vossel_ComboBox::~Vossel_ComboBox()
{
    setLookAndFeel (nullptr);
    comboAttachment.reset();
}

void Vossel_ComboBox::setParameterId (juce::String parameterId)
{
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (parameterId));

    if (choice == nullptr)
        return;

    // The items first, so that the attachment's first update can select the current choice.
    addItemList (choice->choices, 1);

    // The new attachment exists before the assignment destroys any earlier one.
    auto fresh = std::make_unique<FiniteComboBoxAttachment> (*choice, *this, state.undoManager);
    comboAttachment = std::move (fresh);
}
} // namespace korv
