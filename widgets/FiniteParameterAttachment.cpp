/*
 * Implements the finite attachment and two control bindings built on it. The core class listens to
 * the parameter and stores the raw normalised value the host sent in lastValue. Its inner
 * juce::ParameterAttachment callback only triggers deliver, which converts the stored raw value
 * and drops it when it is not finite. The button and combo box bindings route control updates
 * through it. They guard with ignoreCallbacks so that showing a parameter value does not write it
 * back as a user change.
 */
#include "widgets/FiniteParameterAttachment.h"

#include <cmath>

namespace korv
{
FiniteParameterAttachment::FiniteParameterAttachment (juce::RangedAudioParameter& p,
                                                      std::function<void (float)> callbackToUse,
                                                      juce::UndoManager* undoManager)
    : parameter (p),
      callback (std::move (callbackToUse)),
      lastValue (p.getValue()),
      attachment (p, [this] (float) { deliver(); }, undoManager)
{
    // The parameter tells its listeners last-added first: this object hears a change before
    // JUCE's attachment delivers it.
    parameter.addListener (this);
}

FiniteParameterAttachment::~FiniteParameterAttachment() { parameter.removeListener (this); }

void FiniteParameterAttachment::sendInitialUpdate()
{
    const auto value = parameter.getValue();
    // A non-finite current value is replaced by the default, so the initial update always delivers
    // something.
    lastValue.store (std::isfinite (value) ? value : parameter.getDefaultValue());
    attachment.sendInitialUpdate();
}

void FiniteParameterAttachment::setValueAsCompleteGesture (float newDenormalisedValue)
{
    attachment.setValueAsCompleteGesture (newDenormalisedValue);
}

void FiniteParameterAttachment::parameterValueChanged (int, float newValue) { lastValue.store (newValue); }

void FiniteParameterAttachment::deliver()
{
    // Delivers the stored raw value, not the converted one JUCE passed. For example, if the host
    // sends NaN, nothing is delivered; if it sends 1.0 for a two-choice parameter, the callback
    // receives index 1.
    const auto value = lastValue.load();

    if (std::isfinite (value) && callback != nullptr)
        callback (parameter.convertFrom0to1 (value));
}

FiniteButtonAttachment::FiniteButtonAttachment (juce::RangedAudioParameter& p, juce::Button& b,
                                                juce::UndoManager* undoManager)
    : button (b), attachment (p, [this] (float value) { setValue (value); }, undoManager)
{
}

FiniteButtonAttachment::~FiniteButtonAttachment() { button.removeListener (this); }

void FiniteButtonAttachment::start()
{
    attachment.sendInitialUpdate();
    button.addListener (this);
}

void FiniteButtonAttachment::setValue (float newValue)
{
    // setToggleState with a notification reaches buttonClicked, and the guard keeps that from
    // writing the value back.
    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    // Compares the denormalised value, which is 0 or 1 for a bool parameter.
    button.setToggleState (newValue >= 0.5f, juce::sendNotificationSync);
}

void FiniteButtonAttachment::buttonClicked (juce::Button*)
{
    if (! ignoreCallbacks)
        attachment.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

FiniteComboBoxAttachment::FiniteComboBoxAttachment (juce::RangedAudioParameter& p, juce::ComboBox& b,
                                                    juce::UndoManager* undoManager)
    : box (b), parameter (p), attachment (p, [this] (float value) { setValue (value); }, undoManager)
{
    attachment.sendInitialUpdate();
    box.addListener (this);
}

FiniteComboBoxAttachment::~FiniteComboBoxAttachment() { box.removeListener (this); }

void FiniteComboBoxAttachment::setValue (float newValue)
{
    // For example, with three items a value of 2 normalises to 1.0 and maps to index round(1.0 *
    // 2) = 2.
    const auto index = juce::roundToInt (parameter.convertTo0to1 (newValue) * (float) (box.getNumItems() - 1));

    // Leaving an unchanged selection alone avoids a change notification.
    if (index == box.getSelectedItemIndex())
        return;

    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void FiniteComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;

    const auto items = box.getNumItems();
    const auto selected = (float) box.getSelectedItemIndex();
    // Item 1 of 3 gives 0.5; a box with one item always writes 0.
    const auto normalised = items > 1 ? selected / (float) (items - 1) : 0.0f;
    attachment.setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}
} // namespace korv
