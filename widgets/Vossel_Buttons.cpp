/*
 * Two buttons in the kit's colours. The toggle holds one attachment, which setParameterId
 * replaces, and releases it in the destructor body while the button is still whole. The text
 * button draws as a plain V4 button until setImages installs its own look. From then on it draws
 * only the image that matches its state.
 */
#include "widgets/Vossel_Buttons.h"

#include "lookandfeel/Colours.h"

namespace korv
{
Vossel_ToggleButton::Vossel_ToggleButton (juce::AudioProcessorValueTreeState& stateToUse) : state (stateToUse)
{
    setColour (juce::ToggleButton::textColourId, korv::Colours::text);
    setColour (juce::ToggleButton::tickColourId, korv::Colours::text);
    setColour (juce::ToggleButton::tickDisabledColourId, korv::Colours::text);
}

Vossel_ToggleButton::~Vossel_ToggleButton()
{
    // Any look set on this button is cleared before the binding is released.
    setLookAndFeel (nullptr);
    buttonAttachment.reset();
}

void Vossel_ToggleButton::setParameterId (juce::String parameterId)
{
    auto* parameter = state.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    // The name is cut at 1024 characters and set only when it differs from the current text.
    if (getButtonText() != parameter->getName (1024))
        setButtonText (parameter->getName (1024));

    // The new binding is built before the old one goes, but shows its state only once the old
    // one is gone: that change of state must not be written into the old parameter.
    auto fresh = std::make_unique<FiniteButtonAttachment> (*parameter, *this, state.undoManager);
    buttonAttachment = std::move (fresh);
    buttonAttachment->start();
}

void Vossel_TextButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                 const juce::Colour& background, bool highlighted, bool down)
{
    // In image mode the background is left empty; drawButtonText draws the image over the whole
    // button.
    if (! useImages)
        juce::LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
}

void Vossel_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (! useImages)
    {
        juce::LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
        return;
    }

    // Pressed wins over highlighted.
    const auto& image = down ? downImage : (highlighted ? overImage : normalImage);

    // The image is scaled to the button: a 100 x 40 image in a 50 x 20 button is drawn at half
    // size.
    if (image.isValid())
        g.drawImage (image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image.getWidth(), image.getHeight());
}

Vossel_TextButton::Vossel_TextButton()
{
    // Placeholder text, which image mode never draws.
    setButtonText ("Vossel_TextButton");
    setColour (juce::TextButton::buttonColourId, korv::Colours::transparent);
    setColour (juce::TextButton::buttonOnColourId, korv::Colours::text);
    setColour (juce::TextButton::textColourOffId, korv::Colours::text);
    setColour (juce::TextButton::textColourOnId, korv::Colours::text);
}

// Uninstalls ownLookAndFeel before that member is destroyed.
Vossel_TextButton::~Vossel_TextButton() { setLookAndFeel (nullptr); }

void Vossel_TextButton::setImages (juce::Image& normal, juce::Image& down, juce::Image& over, bool resizeToImage)
{
    ownLookAndFeel.useImages = true;
    ownLookAndFeel.normalImage = normal;
    ownLookAndFeel.downImage = down;
    ownLookAndFeel.overImage = over;
    setLookAndFeel (&ownLookAndFeel);

    if (resizeToImage)
    {
        const auto& n = ownLookAndFeel.normalImage;
        // The position stays, and an invalid normal image leaves a 0 x 0 button.
        setBounds (getX(), getY(), n.isValid() ? n.getWidth() : 0, n.isValid() ? n.getHeight() : 0);
    }

    repaint();
}
} // namespace korv
