#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace korv
{
// The fader look shared by the plug-in-wide look-and-feel and the editor's gain faders:
// a centred track, a value bar rising from the bottom and a rounded thumb.
// The slider's value is read as a fraction from 0 to 1; w and h are the drawing size.
void drawFaderSlider (juce::Graphics&, int w, int h, juce::Slider&);
} // namespace korv
