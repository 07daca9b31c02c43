#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace dravik::test
{
// The fresh folder that HOME and XDG_CONFIG_HOME point into for the running test.
juce::File testHome();
juce::File testConfigHome();

// Removes a folder of the tests' own with everything in it: sockets, FIFOs and folders made
// read-only too. Links are removed, never followed. False when anything is left.
bool removeTestFolder (const juce::File& folder);

// Every name in a folder, sorted, hidden ones too: temporary files and backups are hidden.
juce::StringArray allNamesIn (const juce::File& folder);

// The same as bytes, for names that are no valid text (JUCE's strings would change them).
std::vector<std::string> rawNamesIn (const std::string& folder);

// Leaves a socket at the file's place (as a program that quit without removing its own would).
bool makeSocket (const juce::File& file);

// Where tests leave files for a person to look at (rendered images); not in the source tree.
juce::File artefactFolder();

// Where JUCE logs its assertions (the Debug and sanitizer builds), each one fails the running
// test. While one of these lives, assertions logged from `where` (a file and line, such as
// "juce_NormalisableRange.h:253") are let through: for tests that play a host sending values
// JUCE itself warns about, whichever thread JUCE meets them on.
class AllowJuceAssertion
{
public:
    explicit AllowJuceAssertion (juce::String where);
    ~AllowJuceAssertion();

    AllowJuceAssertion (const AllowJuceAssertion&) = delete;
    AllowJuceAssertion& operator= (const AllowJuceAssertion&) = delete;

private:
    juce::String where;
};

// Whether a logged assertion message comes from a place a live AllowJuceAssertion names.
bool isAllowedJuceAssertion (const juce::String& message);
} // namespace dravik::test
