/*
 * Sends a warning either to a notifier installed under a mutex or, when none is installed, to
 * JUCE's native asynchronous box.
 */
#include "platform/MessageBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace korv::platform
{
namespace
{
std::mutex notifierMutex;

WarningNotifier& installedNotifier()
{
    static WarningNotifier notifier;
    return notifier;
}
} // namespace

void showWarningAsync (const juce::String& title, const juce::String& text)
{
    WarningNotifier notifier;

    {
        std::lock_guard<std::mutex> lock (notifierMutex);
        // Copied under the lock and called after releasing it, so a notifier may install another
        // one without deadlocking.
        notifier = installedNotifier();
    }

    if (notifier)
    {
        notifier (title, text);
        return;
    }

    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text,
                                                 nullptr, nullptr);
}

WarningNotifier setWarningNotifier (WarningNotifier notifier)
{
    std::lock_guard<std::mutex> lock (notifierMutex);
    // The swap leaves the replaced notifier in the argument, which is returned.
    std::swap (installedNotifier(), notifier);
    return notifier;
}
} // namespace korv::platform
