#include "widgets/Vossel_ParameterAttachment.h"

#include <cmath>

namespace korv
{
Vossel_ParameterAttachment::Vossel_ParameterAttachment (juce::AudioProcessorValueTreeState& stateToUse)
    : state (stateToUse)
{
}

Vossel_ParameterAttachment::~Vossel_ParameterAttachment()
{
    // Listeners first, then JUCE's attachment, which cancels a pending update.
    listeners.clear();
    juceAttachment.reset();
}

void Vossel_ParameterAttachment::setParameterId (juce::String id)
{
    parameterId = id;

    auto* parameter = state.getParameter (parameterId);

    if (parameter == nullptr)
    {
        juceAttachment.reset();
        return;
    }

    auto fresh = std::make_unique<FiniteParameterAttachment> (
        *parameter, [this] (float value) { parameterChangeCallback (value); }, nullptr);
    juceAttachment = std::move (fresh);
    juceAttachment->sendInitialUpdate();
}

void Vossel_ParameterAttachment::addListener (Vossel_ParameterListener* listener)
{
    listeners.add (listener); // ListenerList ignores a listener it already holds
}

void Vossel_ParameterAttachment::removeListener (Vossel_ParameterListener* listener)
{
    listeners.remove (listener);
}

void Vossel_ParameterAttachment::parameterChangeCallback (float value)
{
    listeners.call ([this, value] (Vossel_ParameterListener& l) { l.parameterChangeCallback (parameterId, value); });
}

void writeUserValue (juce::RangedAudioParameter* parameter, float normalisedValue)
{
    if (parameter == nullptr)
        return;

    parameter->setValue (normalisedValue);
    parameter->sendValueChangedMessageToListeners (normalisedValue);
}

void resetToDefault (Vossel_ParameterAttachment& attachment)
{
    auto* parameter = attachment.state.getParameter (attachment.parameterId);

    if (parameter == nullptr || attachment.juceAttachment == nullptr)
        return;

    // A skewed range does not map the default to normalised and back exactly, so an exact
    // comparison would send a gesture on every reset at the default. Within a millionth of
    // the range is the default.
    if (std::abs (parameter->getValue() - parameter->getDefaultValue()) <= 1.0e-6f)
        return;

    attachment.juceAttachment->setValueAsCompleteGesture (
        parameter->convertFrom0to1 (parameter->getDefaultValue()));
}
} // namespace korv
