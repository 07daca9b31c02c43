#pragma once

#include <juce_graphics/juce_graphics.h>

// Literal values rather than juce::Colours, so nothing here depends on another
// translation unit having been initialised first.
namespace korv::Colours
{
// The widget kit's light colours and its alert colours.
inline const juce::Colour background { 0xffffffffu };
inline const juce::Colour text { 0xff000000u };
inline const juce::Colour component_value { 0xff000000u };
inline const juce::Colour component_fill { 0xffe1e1e1u };
inline const juce::Colour alert_background { 0xff202122u };
inline const juce::Colour alert_text { 0xff7f8488u };
inline const juce::Colour transparent { 0x00000000u };
} // namespace korv::Colours

namespace ferro::Colours
{
// The dark editor palette.
inline const juce::Colour background { 0xff252526u };
inline const juce::Colour toolbar { 0xff1b1b1bu };
inline const juce::Colour presetName { 0xff1b1b1bu };
inline const juce::Colour hilite { 0xffbfa575u };
inline const juce::Colour white { 0xffffffffu };
inline const juce::Colour lightGrey { 0x8cffffffu }; // white at alpha 0x8c
inline const juce::Colour overlay { 0xbf1b1b1bu };
} // namespace ferro::Colours
