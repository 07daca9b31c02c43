#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

namespace korv
{
// JUCE's parameter attachment, except that a value that is not finite never reaches the control.
// A host can set NaN or an infinity through the ordinary parameter interface. Handed on, NaN sends
// juce::Slider into an endless chain of messages, and any of them changes what a box, toggle or
// menu shows; so such a value is dropped and the control keeps what it shows until the next
// finite value.
//
// JUCE's attachment passes on the value converted into the range, which turns an infinity into an
// end of the range; the raw value the host sent is heard only by the parameter's listeners. This
// object listens as well, registered after JUCE's attachment and so told before it, and delivers
// on the message thread the raw value it kept, converted.
class FiniteParameterAttachment : private juce::AudioProcessorParameter::Listener
{
public:
    FiniteParameterAttachment (juce::RangedAudioParameter& parameter, std::function<void (float)> callback,
                               juce::UndoManager* undoManager = nullptr);
    ~FiniteParameterAttachment() override;

    // Sends the current value (the default when the parameter holds a value that is not finite).
    void sendInitialUpdate();

    // Gesture begin, set with host notification, gesture end; nothing when the value is already there.
    void setValueAsCompleteGesture (float newDenormalisedValue);

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void deliver();

    juce::RangedAudioParameter& parameter;
    std::function<void (float)> callback;
    std::atomic<float> lastValue; // normalised, as the host sent it
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE (FiniteParameterAttachment)
    JUCE_DECLARE_NON_MOVEABLE (FiniteParameterAttachment)
};

// A button bound to a parameter as JUCE's button attachment binds it (on from 0.5 up; a click
// is one gesture that opens a transaction of the undo manager), through the finite attachment.
class FiniteButtonAttachment : private juce::Button::Listener
{
public:
    FiniteButtonAttachment (juce::RangedAudioParameter& parameter, juce::Button& button,
                            juce::UndoManager* undoManager);
    ~FiniteButtonAttachment() override;

    // Shows the parameter's state on the button, then starts writing clicks back. Separate from
    // construction so that an owner can drop an earlier binding before the state changes.
    void start();

private:
    void setValue (float newValue);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    FiniteParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (FiniteButtonAttachment)
};

// A combo box bound to a choice parameter as JUCE's combo box attachment binds it (item i is
// choice i; a selection is one gesture), through the finite attachment.
class FiniteComboBoxAttachment : private juce::ComboBox::Listener
{
public:
    FiniteComboBoxAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box,
                              juce::UndoManager* undoManager);
    ~FiniteComboBoxAttachment() override;

private:
    void setValue (float newValue);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& box;
    juce::RangedAudioParameter& parameter;
    FiniteParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (FiniteComboBoxAttachment)
};
} // namespace korv
