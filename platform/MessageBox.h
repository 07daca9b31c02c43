#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace korv::platform
{
// Receives what a warning box would show. Tests install one to record the box instead of
// opening a window.
using WarningNotifier = std::function<void (const juce::String& title, const juce::String& text)>;

// Shows an asynchronous warning box without owner or callback; returns at once.
// Goes to the installed notifier when there is one.
void showWarningAsync (const juce::String& title, const juce::String& text);

// Installs a notifier (an empty one restores the native box); returns the one it replaces.
WarningNotifier setWarningNotifier (WarningNotifier notifier);

// Installs a notifier for the lifetime of the object, then puts the previous one back.
class ScopedWarningNotifier
{
public:
    explicit ScopedWarningNotifier (WarningNotifier notifier)
        : previous (setWarningNotifier (std::move (notifier))) {}
    ~ScopedWarningNotifier() { setWarningNotifier (std::move (previous)); }

    ScopedWarningNotifier (const ScopedWarningNotifier&) = delete;
    ScopedWarningNotifier& operator= (const ScopedWarningNotifier&) = delete;

private:
    WarningNotifier previous;
};
} // namespace korv::platform
