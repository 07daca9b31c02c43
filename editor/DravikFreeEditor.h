#pragma once

#include "core/CoreInterfaces.h"
#include "editor/Toolbar.h"
#include "lookandfeel/OutputFaderLAF.h"
#include "lookandfeel/Rarad_ComboBoxLAF.h"
#include "lookandfeel/Rarad_SliderLAF.h"
#include "lookandfeel/Rarad_ToggleLAF.h"
#include "modules/DravikFreeParameterIds.h"
#include "widgets/GUIFader.h"
#include "widgets/Vossel_Slider.h"
#include "widgets/RadioButton.h"
#include "widgets/Vossel_ComboBox.h"
#include "widgets/Vossel_NumberBox.h"
#include "widgets/Vossel_Buttons.h"
#include "widgets/Vossel_RangeSlider.h"

#include <vector>

namespace ferro
{
// A dimming layer that takes every mouse event over its area.
class Overlay : public juce::Component
{
public:
    Overlay() = default;
    void paint (juce::Graphics& g) override;
};

// The maker's name and the product's description along the bottom band.
class Footer : public juce::Component
{
public:
    Footer();
    void resized() override;
    void paint (juce::Graphics&) override {}

    juce::Label makerLabel;
    juce::Label descriptionLabel;
};

// The whole editor at its design size of 383 x 444: every control bound to its parameter,
// the toolbar, the footer, the overlays and the tooltips.
class DravikFreeEditor : public juce::Component,
                         public juce::AudioProcessorValueTreeState::Listener,
                         public korv::IPreferenceManagerListener,
                         private juce::AsyncUpdater
{
public:
    explicit DravikFreeEditor (korv::IPluginCore& core);
    ~DravikFreeEditor() override;

    void resized() override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void preferenceChanged() override;

    void updateTooltips();
    void meterCallback (std::vector<float>& frame);

    static constexpr int designWidth = 383;
    static constexpr int designHeight = 444;

    korv::IPluginCore* core;

    drav::Rarad_ComboBoxLAF comboLAF;
    drav::Rarad_ToggleLAF toggleLAF;
    drav::Rarad_SliderLAF rangeLAF;

    juce::Label editionLabel;
    korv::KVSlider rozazKnob;
    korv::Vossel_NumberBox rozazBox;
    juce::Label rozazCaption;
    korv::Vossel_ToggleButton stereoLinkToggle;
    korv::Vossel_ToggleButton softClipToggle;
    korv::KVSlider attackKnob;
    juce::Label attackCaption;
    korv::Vossel_NumberBox attackBox;
    korv::KVSlider smootherKnob;
    juce::Label smootherCaption;
    korv::Vossel_NumberBox smootherBox;
    korv::RadioButton modeSelector;
    korv::Vossel_RangeSlider bandRange;
    korv::Vossel_NumberBox lowFrequencyBox;
    korv::Vossel_NumberBox highFrequencyBox;
    juce::Label filterCaption;
    korv::Vossel_ToggleButton soloToggle;
    korv::Vossel_ComboBox stereoModeMenu;
    OutputFaderLAF faderLAF;
    GUIFader outputFader;
    juce::Label outputCaption;
    korv::Vossel_NumberBox outputBox;
    GUIFader inputFader;
    juce::Label inputCaption;
    korv::Vossel_NumberBox inputBox;
    korv::Toolbar toolbar;
    Footer footer;
    Overlay bypassOverlay;
    Overlay lowerOverlay;
    juce::TooltipWindow tooltipWindow;

private:
    // A bypass change from another thread lands here on the message thread.
    void handleAsyncUpdate() override;
    void updateBypassOverlay();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikFreeEditor)
};
} // namespace ferro
