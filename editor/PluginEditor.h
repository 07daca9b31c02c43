#pragma once

#include "core/GUIMeterValueTimer.h"
#include "editor/DravikFreeEditor.h"
#include "lookandfeel/CustomLookAndFeel.h"

// The one default look-and-feel of the process while editors are open: every open editor
// shares it, so closing one leaves the others' look alone; the last to close removes it.
class SharedEditorLookAndFeel
{
public:
    SharedEditorLookAndFeel();
    ~SharedEditorLookAndFeel();

    // Makes it the process-wide default, on the embedded regular face.
    void install();

    CustomLookAndFeel lookAndFeel;
};

// What the host shows: the main panel scaled to the chosen GUI size inside a painted frame,
// and the meter feed for the Rozaz knob's level ring.
class DravikAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener,
                                   public juce::Timer
{
public:
    // The processor's core and meter ring are passed alongside it: the processor's own class
    // lives in the layer above this one.
    DravikAudioProcessorEditor (juce::AudioProcessor& owner, korv::IPluginCore& core, GUIMeterValueTimer& meterRing);
    ~DravikAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    GUIMeterValueTimer& meterRing;
    juce::SharedResourcePointer<SharedEditorLookAndFeel> lookAndFeel;
    ferro::DravikFreeEditor panel;

private:
    void applyScale();
    float scale() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DravikAudioProcessorEditor)
};
