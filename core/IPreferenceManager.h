/*
 * Abstract interface for a keyed preference store with text and number overloads, plus listeners.
 */
#pragma once

#include "core/CoreInterfaces.h"

namespace korv
{
class IPreferenceManager
{
public:
    virtual ~IPreferenceManager() = default;

    // Each getter takes a fallback value of the same type as its result.
    virtual juce::String getPreference (juce::String key, juce::String defaultValue) = 0;
    virtual double getPreference (juce::String key, double defaultValue) = 0;
    virtual void setPreference (juce::String key, juce::String value) = 0;
    virtual void setPreference (juce::String key, double value) = 0;
    // Listeners are passed by raw pointer.
    virtual void addListener (IPreferenceManagerListener* listener) = 0;
    virtual void removeListener (IPreferenceManagerListener* listener) = 0;
};
} // namespace korv
