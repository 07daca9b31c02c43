/*
 * Builds the plug-in's editor. Each control sits at a fixed position and is bound by id to a
 * parameter of the core's parameter tree, with captions and value boxes beside it. The editor
 * listens to the bypass parameter to show or hide an overlay, and touches components only on the
 * message thread. It also listens to the preference manager to turn every tooltip on or off.
 * Listeners are registered at the end of construction and removed in the destructor, where any
 * pending update is also cancelled. The toolbar and footer join the editor on its first layout,
 * and meterCallback drives the large knob's meter from the peak of each frame.
 */
#include "editor/DravikFreeEditor.h"

#include "core/GlobalIds.h"
#include "core/IPreferenceManager.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/Fonts.h"

#include <algorithm>
#include <cmath>

namespace ferro
{
namespace
{
void setUpLabel (juce::Label& label, const juce::String& text, juce::Justification justification,
                 const juce::Font& font)
{
    // dontSendNotification means setting up a label fires no label listener.
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, Colours::hilite);
    label.setFont (font);
}

// The fader's inner slider carries the fader's tooltip too.
juce::Slider* innerSlider (GUIFader& fader)
{
    // Only direct children are searched and the first slider found is taken; the result is null
    // when the fader has none.
    for (auto* child : fader.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            return slider;

    return nullptr;
}

void setUpBox (korv::Vossel_NumberBox& box, const juce::String& parameterId, const juce::Font& font)
{
    box.attachment.setParameterId (parameterId);
    box.setColour (korv::Vossel_NumberBox::textColourId, Colours::hilite);
    box.setFont (font);
}
} // namespace

// Fills its whole bounds, so whatever lies behind it inside them is covered.
void Overlay::paint (juce::Graphics& g) { g.fillAll (Colours::overlay); }

Footer::Footer()
{
    const auto font = juce::Font (KVBoldTypeface()).withHeight (13.0f);

    // These bounds hold only until the first call to resized, which places both labels again.
    makerLabel.setBounds (15, 0, 100, 30);
    makerLabel.setText ("Korvane", juce::dontSendNotification);
    makerLabel.setFont (font);
    makerLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    makerLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (makerLabel);

    descriptionLabel.setBounds (15, 0, 200, 30);
    descriptionLabel.setText ("Plugin Description", juce::dontSendNotification);
    descriptionLabel.setFont (font);
    descriptionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    descriptionLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (descriptionLabel);
}

void Footer::resized()
{
    makerLabel.setBounds (26, 0, 100, getHeight());
    // The description keeps a fixed 200 px width and ends 25 px from the right edge: at a width of
    // 385 it starts at x 160.
    descriptionLabel.setBounds (getWidth() - 225, 0, 200, getHeight());
}

DravikFreeEditor::DravikFreeEditor (korv::IPluginCore& c)
    : core (&c),
      rozazKnob (c.getParameterTree()),
      rozazBox (c.getParameterTree()),
      stereoLinkToggle (c.getParameterTree()),
      softClipToggle (c.getParameterTree()),
      attackKnob (c.getParameterTree()),
      attackBox (c.getParameterTree()),
      smootherKnob (c.getParameterTree()),
      smootherBox (c.getParameterTree()),
      modeSelector (c.getParameterTree()),
      bandRange (c.getParameterTree()),
      lowFrequencyBox (c.getParameterTree()),
      highFrequencyBox (c.getParameterTree()),
      soloToggle (c.getParameterTree()),
      stereoModeMenu (c.getParameterTree()),
      outputFader (c.getParameterTree(), Colours::hilite, Colours::toolbar, juce::Range<int> (-15, 15), true),
      outputBox (c.getParameterTree()),
      inputFader (c.getParameterTree(), Colours::hilite, Colours::toolbar, juce::Range<int> (-15, 15), false),
      inputBox (c.getParameterTree()),
      toolbar (c, designWidth, designHeight),
      tooltipWindow (this, 700)
{
    // Each control was handed the parameter tree as it was made; the body sets which parameter
    // each one follows, by id. The tooltip window shows a tip once the mouse has rested for 700
    // ms.
    auto& tree = core->getParameterTree();

    // The stored size is truncated to an int, so 1.7 gives 1. Without the parameter the index
    // keeps its prior value, and the change message is sent in both cases.
    if (auto* size = tree.getRawParameterValue (kParameter_GlobalUISize))
        toolbar.editorInfo.sizeIndex = (int) size->load();

    toolbar.editorInfo.sendChangeMessage();

    editionLabel.setBounds (150, 22, 47, 14);
    setUpLabel (editionLabel, "FREE", juce::Justification::centredLeft, KVFreeLabelFont());
    addAndMakeVisible (editionLabel);

    rozazKnob.setBounds (106, 72, 173, 173);
    rozazKnob.attachment.setParameterId (korv::kParameter_DravRozaz);
    addAndMakeVisible (rozazKnob);

    rozazBox.setBounds (170, 147, 45, 25);
    setUpBox (rozazBox, korv::kParameter_DravRozaz, juce::Font (KVDefaultTypeface()).withHeight (12.0f));
    addAndMakeVisible (rozazBox);

    rozazCaption.setBounds (105, 251, 175, 20);
    setUpLabel (rozazCaption, "PUNCHINESS", juce::Justification::centredTop, KVBigLabelFont());
    addAndMakeVisible (rozazCaption);

    for (auto [toggle, id, x, w] : { std::tuple (&stereoLinkToggle, &korv::kParameter_DravStereoLink, 46, 65),
                                     std::tuple (&softClipToggle, &korv::kParameter_DravSoftClip, 119, 65) })
    {
        // Both toggles share the row at y 290 and the width 65, at x 46 and 119; each id is held
        // as a pointer to its constant.
        toggle->setBounds (x, 290, w, 14);
        toggle->setParameterId (*id);
        toggle->setLookAndFeel (&toggleLAF);
        addAndMakeVisible (toggle);
    }

    // The two small knobs: knob, caption under it, value box under that.
    for (auto [knob, caption, box, x, id, text] :
         { std::tuple (&attackKnob, &attackCaption, &attackBox, 46, &korv::kParameter_DravAttack, "Attack"),
           std::tuple (&smootherKnob, &smootherCaption, &smootherBox, 119, &korv::kParameter_DravSmoother, "Smoother") })
    {
        // The knobs start at y 310 and end at 375. The caption starts at 378 and the value box at
        // 390, both at the knob's x.
        knob->setBounds (x, 310, 65, 65);
        knob->attachment.setParameterId (*id);
        addAndMakeVisible (knob);
        caption->setBounds (x, 378, 65, 14);
        setUpLabel (*caption, text, juce::Justification::centredTop, KVSmallLabelFont());
        addAndMakeVisible (caption);
        box->setBounds (x, 390, 64, 12);
        setUpBox (*box, *id, KVSmallValueFont());
        addAndMakeVisible (box);
    }

    soloToggle.setBounds (230, 290, 51, 14);
    soloToggle.setParameterId (korv::kParameter_DravSolo);
    soloToggle.setLookAndFeel (&toggleLAF);
    addAndMakeVisible (soloToggle);

    stereoModeMenu.setBounds (285, 290, 51, 14);
    stereoModeMenu.setParameterId (korv::kParameter_DravStereoMode);
    stereoModeMenu.setLookAndFeel (&comboLAF);
    stereoModeMenu.setColour (juce::ComboBox::backgroundColourId, Colours::toolbar);
    stereoModeMenu.setColour (juce::ComboBox::textColourId, Colours::hilite);
    addAndMakeVisible (stereoModeMenu);

    modeSelector.setBounds (230, 312, 110, 32);
    modeSelector.setButtonNames ({ "Soft", "Hard" });
    modeSelector.attachment.setParameterId (korv::kParameter_DravMode);
    addAndMakeVisible (modeSelector);

    bandRange.setBounds (232, 357, 104, 15);
    bandRange.setParameterIds (korv::kParameter_DravLowFrequency, korv::kParameter_DravHighFrequency);
    bandRange.setLookAndFeel (&rangeLAF);
    bandRange.setColour (juce::Slider::backgroundColourId, Colours::toolbar);
    bandRange.setColour (juce::Slider::trackColourId, Colours::hilite.withAlpha ((juce::uint8) 0x80));
    bandRange.setColour (juce::Slider::thumbColourId, Colours::hilite);
    addAndMakeVisible (bandRange);

    filterCaption.setBounds (232, 378, 106, 14);
    setUpLabel (filterCaption, "Filter", juce::Justification::centredTop, KVSmallLabelFont());
    addAndMakeVisible (filterCaption);

    // The low and high boxes sit on the caption's row at y 378, justified to the left and right
    // ends of the span from 230 to 340, with the caption centred between them.
    lowFrequencyBox.setBounds (230, 378, 40, 12);
    lowFrequencyBox.attachment.setParameterId (korv::kParameter_DravLowFrequency);
    lowFrequencyBox.setJustificationType (juce::Justification::centredLeft);
    lowFrequencyBox.setColour (korv::Vossel_NumberBox::textColourId, Colours::hilite);
    lowFrequencyBox.setFont (KVSmallValueFont());
    addAndMakeVisible (lowFrequencyBox);

    highFrequencyBox.setBounds (300, 378, 40, 12);
    highFrequencyBox.attachment.setParameterId (korv::kParameter_DravHighFrequency);
    highFrequencyBox.setJustificationType (juce::Justification::centredRight);
    highFrequencyBox.setColour (korv::Vossel_NumberBox::textColourId, Colours::hilite);
    highFrequencyBox.setFont (KVSmallValueFont());
    addAndMakeVisible (highFrequencyBox);

    // The input column sits left of the big knob and the output column right of it: the fader at y
    // 72 ends at 254, the caption goes under it at 255 and the value box above it at 50.
    inputFader.setBounds (28, 72, 47, 182);
    inputFader.attachment.setParameterId (kParameter_GlobalInputFader);
    inputFader.setLookAndFeel (&faderLAF);
    addAndMakeVisible (inputFader);
    inputCaption.setBounds (23, 255, 47, 14);
    setUpLabel (inputCaption, "Input", juce::Justification::centredLeft, KVMeterLabelFont());
    addAndMakeVisible (inputCaption);
    inputBox.setBounds (20, 50, 47, 22);
    setUpBox (inputBox, kParameter_GlobalInputFader, KVSmallValueFont());
    addAndMakeVisible (inputBox);

    outputFader.setBounds (310, 72, 47, 182);
    outputFader.attachment.setParameterId (kParameter_GlobalOutputVolume);
    outputFader.setLookAndFeel (&faderLAF);
    addAndMakeVisible (outputFader);
    outputCaption.setBounds (310, 255, 47, 14);
    setUpLabel (outputCaption, "Output", juce::Justification::centredRight, KVMeterLabelFont());
    addAndMakeVisible (outputCaption);
    outputBox.setBounds (317, 50, 47, 22);
    setUpBox (outputBox, kParameter_GlobalOutputVolume, KVSmallValueFont());
    addAndMakeVisible (outputBox);

    // The bypass overlay is added hidden, and updateBypassOverlay decides whether it shows. The
    // lower overlay is visible from the start and is brought in front of the controls added before
    // it.
    addChildComponent (bypassOverlay);
    addAndMakeVisible (lowerOverlay);
    lowerOverlay.toFront (false);

    // Registered before the first update, so a bypass change after this point is either read by
    // that update or triggers its own.
    tree.addParameterListener (kParameter_GlobalBypass, this);
    updateBypassOverlay();

    // Tooltips follow the same order: the listener is registered first, then the preference is
    // read for the first time.
    core->getPreferenceManager().addListener (this);
    updateTooltips();
}

DravikFreeEditor::~DravikFreeEditor()
{
    // The listeners are removed first so no new callback can post an update; then any update
    // already posted is cancelled before the editor goes away.
    core->getPreferenceManager().removeListener (this);
    core->getParameterTree().removeParameterListener (kParameter_GlobalBypass, this);
    cancelPendingUpdate();
}

void DravikFreeEditor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // The toolbar is 75 px tall and the footer 28 px, each clamped to the editor's height. Both
    // are added on the first call and only moved on later ones.
    toolbar.setBounds (0, 0, w, std::min (h, 75));
    if (toolbar.getParentComponent() != this)
        addAndMakeVisible (toolbar);

    const int footerHeight = std::min (h, 28);
    footer.setBounds (0, h - footerHeight, w, footerHeight);
    footer.descriptionLabel.setText ("Musical Transient Enhancer", juce::dontSendNotification);
    footer.repaint();
    if (footer.getParentComponent() != this)
        addAndMakeVisible (footer);

    // Both overlays are inset 15 px on each side and stop at the footer's top, and max(0, ...)
    // keeps their sizes non-negative on a small editor. At 385 by 420, the bypass overlay is 355
    // by 342 from (15, 50), ending at 392, where the footer starts.
    bypassOverlay.setBounds (15, 50, std::max (0, w - 30), std::max (0, std::max (0, h - 50) - 28));
    lowerOverlay.setBounds (15, 280, std::max (0, w - 30), std::max (0, std::max (0, h - 280) - 28));
}

void DravikFreeEditor::parameterChanged (const juce::String& parameterId, float)
{
    // The value argument is not used: the update reads the parameter's current value itself.
    if (parameterId != kParameter_GlobalBypass)
        return;

    // Components are touched on the message thread only; from elsewhere one update is posted,
    // which reads the value current when it runs.
    if (juce::MessageManager::existsAndIsCurrentThread())
        updateBypassOverlay();
    else
        triggerAsyncUpdate();
}

void DravikFreeEditor::handleAsyncUpdate() { updateBypassOverlay(); }

void DravikFreeEditor::updateBypassOverlay()
{
    // A value that is not finite, which a host can set, leaves the overlay as it is.
    auto* bypass = core->getParameterTree().getParameter (kParameter_GlobalBypass);
    // Without the bypass parameter the value is 0, which hides the overlay; any other finite
    // nonzero value shows it.
    const auto value = bypass != nullptr ? bypass->getValue() : 0.0f;

    if (std::isfinite (value))
        bypassOverlay.setVisible (value != 0.0f);

    // Brought in front each time so that it covers siblings made visible after it, such as the
    // lower overlay.
    bypassOverlay.toFront (false);
}

void DravikFreeEditor::preferenceChanged() { updateTooltips(); }

void DravikFreeEditor::updateTooltips()
{
    // A missing preference reads as 1.0, so tooltips show unless the stored value is exactly 0;
    // when they are off, every tip is set to an empty string, which shows nothing.
    const bool shown = core->getPreferenceManager().getPreference ("Tooltips", 1.0) != 0.0;
    auto text = [shown] (const char* tip) { return shown ? juce::String (tip) : juce::String(); };

    const auto rozaz = text ("Sets the punchiness of the punch effect");
    rozazKnob.setTooltip (rozaz);
    rozazBox.setTooltip (rozaz);

    const auto attack = text ("Controls the attack of the punch effect");
    attackKnob.setTooltip (attack);
    attackBox.setTooltip (attack);

    const auto smoother = text ("Controls the amount of saturation smoothing");
    smootherKnob.setTooltip (smoother);
    smootherBox.setTooltip (smoother);

    modeSelector.setTooltip (text ("Sets the punch mode"));
    bandRange.setTooltip (text ("Sets the high and low range of the band processing filter"));
    lowFrequencyBox.setTooltip (text ("Sets the low frequency of the band processing filter"));
    highFrequencyBox.setTooltip (text ("Sets the high frequency of the band processing filter"));

    const auto input = text ("Input volume gain");
    inputBox.setTooltip (input);
    inputFader.setTooltip (input);
    // Skipped when the fader holds no slider child.
    if (auto* slider = innerSlider (inputFader))
        slider->setTooltip (input);

    const auto output = text ("Output volume gain");
    outputBox.setTooltip (output);
    outputFader.setTooltip (output);
    if (auto* slider = innerSlider (outputFader))
        slider->setTooltip (output);
}

void DravikFreeEditor::meterCallback (std::vector<float>& frame)
{
    // An empty frame leaves the meter as it is.
    if (frame.empty())
        return;

    float peak = 0.0f;
    bool first = true;

    for (auto value : frame)
    {
        // A value that is not a number counts as silence.
        const float v = std::isnan (value) ? 0.0f : value;
        // The peak starts from the first value, so a frame holding only negative values gives a
        // negative peak, which the clamp below turns into 0.
        peak = first ? v : std::max (peak, v);
        first = false;
    }

    // Clamped to the range 0 to 1; positive infinity becomes 1 and negative infinity 0.
    const float c = peak < 0.0f ? 0.0f : std::min (peak, 1.0f);
    // sin(c·π/2) maps 0 to 1 onto 0 to 1 and rises fastest near 0: c = 0.5 gives about 0.71.
    const float s = std::sin (c * 1.5707964f);
    const float previous = rozazKnob.getMeterValue();
    // The meter jumps at once to a higher value and falls by a fifth of the gap per frame:
    // previous 0.8 and s 0.2 give 0.8 + (0.2 − 0.8)·0.2 = 0.68.
    rozazKnob.setMeterValue (std::max (s, previous + (s - previous) * 0.2f));
}
} // namespace ferro
