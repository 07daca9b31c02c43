#pragma once

#include <juce_core/juce_core.h>

namespace dravik::test
{
// The fresh folder that HOME and XDG_CONFIG_HOME point into for the running test.
juce::File testHome();
juce::File testConfigHome();

// Where tests leave files for a person to look at (rendered images); not in the source tree.
juce::File artefactFolder();
} // namespace dravik::test
