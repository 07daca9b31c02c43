#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace korv::platform
{
// Starts a program from an argument list (element 0 is the program, looked up in PATH), never
// through a shell; returns whether it was started. Tests install one that only records.
using Launcher = std::function<bool (const juce::StringArray& arguments)>;

// True for an address openUrl accepts: "https://", a host of letters, digits, '.' and '-' (or a
// bracketed IP literal), an optional ":port", then only characters RFC 3986 allows (escapes
// complete), at most 2048 characters in all.
bool isOpenableUrl (const juce::String& url);

// Opens a well-formed https address in the default browser ("xdg-open <url>"). Anything else is
// refused silently: nothing is started and the result is false.
bool openUrl (const juce::String& url);

// Shows an existing folder in the file manager ("xdg-open <folder>"); anything else is refused.
bool revealFolder (const juce::File& folder);

// Installs a launcher (an empty one restores the real one); returns the one it replaces.
Launcher setLauncher (Launcher launcher);

// Installs a launcher for the lifetime of the object, then puts the previous one back.
class ScopedLauncher
{
public:
    explicit ScopedLauncher (Launcher launcher) : previous (setLauncher (std::move (launcher))) {}
    ~ScopedLauncher() { setLauncher (std::move (previous)); }

    ScopedLauncher (const ScopedLauncher&) = delete;
    ScopedLauncher& operator= (const ScopedLauncher&) = delete;

private:
    Launcher previous;
};
} // namespace korv::platform
