/*
 * Holds the main panel at its design size and scales it with an affine transform, so the editor's
 * own bounds are the design size times the toolbar's scale factor. While any editor exists, the
 * shared look-and-feel is the process default. Scale changes arrive as change messages from the
 * toolbar's EditorInfo. A 17 ms timer passes a two-value meter frame from the ring to the panel.
 */
#include "editor/PluginEditor.h"

#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

#include <algorithm>

SharedEditorLookAndFeel::SharedEditorLookAndFeel()
{
    lookAndFeel.setDefaultSansSerifTypeface (ferro::KVDefaultTypeface());
}

SharedEditorLookAndFeel::~SharedEditorLookAndFeel()
{
    // Clears the default only while it is still this object's look-and-feel, so a default
    // installed by other code in the meantime stays.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

void SharedEditorLookAndFeel::install()
{
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (ferro::KVDefaultTypeface());
}

DravikAudioProcessorEditor::DravikAudioProcessorEditor (juce::AudioProcessor& owner, korv::IPluginCore& core,
                                                        GUIMeterValueTimer& ring)
    : juce::AudioProcessorEditor (owner), meterRing (ring), panel (core)
{
    applyScale();
    addAndMakeVisible (panel);

    lookAndFeel->install();

    panel.toolbar.editorInfo.addChangeListener (this);
    startTimer (17);
}

DravikAudioProcessorEditor::~DravikAudioProcessorEditor()
{
    panel.toolbar.editorInfo.removeChangeListener (this);
    stopTimer();
}

float DravikAudioProcessorEditor::scale() const { return panel.toolbar.editorInfo.scale(); }

void DravikAudioProcessorEditor::applyScale()
{
    const auto& info = panel.toolbar.editorInfo;
    const float s = scale();

    // At a scale of 1.5 the 383 x 444 design becomes 574 x 666, because the cast truncates 574.5.
    setBounds (getX(), getY(), (int) (info.designWidth * s), (int) (info.designHeight * s));
    // The panel keeps its design bounds; only the transform enlarges it, so its children keep
    // their design coordinates.
    panel.setBounds (0, 0, (int) info.designWidth, (int) info.designHeight);
    panel.setTransform (juce::AffineTransform::scale (s));
}

void DravikAudioProcessorEditor::paint (juce::Graphics& g)
{
    const float s = scale();
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (ferro::Colours::background);

    g.setColour (ferro::Colours::toolbar);
    // The top and bottom bands are 50 and 28 design pixels, scaled and clamped to the height.
    g.fillRect (0, 0, w, std::min (h, (int) (50.0f * s)));
    const int bottom = std::min (h, (int) (28.0f * s));
    g.fillRect (0, h - bottom, w, bottom);

    g.setColour (ferro::Colours::hilite);
    const int bar = std::min (w, (int) (15.0f * s));
    g.fillRect (0, 0, bar, h);
    g.fillRect (w - bar, 0, bar, h);
}

void DravikAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &panel.toolbar.editorInfo)
        applyScale();
}

void DravikAudioProcessorEditor::timerCallback()
{
    // Sized and zeroed before the ring fills it.
    std::vector<float> frame (2, 0.0f);
    meterRing.readFrame (frame);
    panel.meterCallback (frame);
}
