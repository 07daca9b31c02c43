#pragma once

#include "widgets/FiniteParameterAttachment.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace korv
{
// A control that follows one parameter. The value arrives on the message thread, in the
// parameter's own (denormalised) range.
class Vossel_ParameterListener
{
public:
    virtual ~Vossel_ParameterListener() = default;
    virtual void parameterChangeCallback (juce::String parameterId, float value) = 0;
};

// Binds one control to one parameter of the tree by ID and tells its listeners about every
// change. It only carries changes towards the controls; they write back themselves.
// Host changes from other threads are handed to the message thread by JUCE's attachment
// (one pending update, no allocation per change). A value that is not finite is not passed on.
class Vossel_ParameterAttachment
{
public:
    explicit Vossel_ParameterAttachment (juce::AudioProcessorValueTreeState& stateToUse);
    ~Vossel_ParameterAttachment();

    // Binds to the parameter with this ID and sends its current value before returning.
    // An ID the tree does not hold drops the binding; the listeners keep what they show.
    void setParameterId (juce::String id);

    void addListener (Vossel_ParameterListener* listener);
    void removeListener (Vossel_ParameterListener* listener);

    // Forwards a value to every listener, the last added first.
    void parameterChangeCallback (float value);

    juce::AudioProcessorValueTreeState& state;
    juce::String parameterId;
    std::unique_ptr<FiniteParameterAttachment> juceAttachment; // JUCE's attachment behind a finite filter
    juce::ListenerList<Vossel_ParameterListener> listeners;

private:
    // The callback holds this object's address.
    JUCE_DECLARE_NON_COPYABLE (Vossel_ParameterAttachment)
    JUCE_DECLARE_NON_MOVEABLE (Vossel_ParameterAttachment)
};

// The two ways a kit control writes to its parameter.
// A user change: set and tell the host, without gesture brackets. Nothing for a null parameter.
void writeUserValue (juce::RangedAudioParameter* parameter, float normalisedValue);

// A reset to the default, sent as one complete gesture through the attachment;
// nothing when unbound or when the parameter already holds its default.
void resetToDefault (Vossel_ParameterAttachment& attachment);
} // namespace korv
