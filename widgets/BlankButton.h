#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// An invisible click area with the pointing hand, laid over text or artwork its owner paints.
class BlankButton : public juce::Button
{
public:
    BlankButton();
    ~BlankButton() override = default;

    void paintButton (juce::Graphics&, bool, bool) override {}
};

// The maker's mark as a vector shape, stretched to the component's bounds.
class KorvaneLogo : public juce::Component
{
public:
    KorvaneLogo();
    ~KorvaneLogo() override = default;

    void paint (juce::Graphics&) override;

    juce::Path logoPath; // the mark in the unit square
    juce::Colour fillColour { 0x00000000u };
    juce::Colour outlineColour { 0x00000000u };
    float outlineThickness = 1.0f; // in unit-square units
};
