#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ferro
{
// The toolbar's small buttons. None draws a background: each is only its symbol or text.

// The bypass toggle: a power symbol stretched over the button, dimmed while bypass is on.
class BypassButtonLAF : public juce::LookAndFeel_V4
{
public:
    BypassButtonLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;

    const juce::Path powerPath; // in the unit square, y downwards
};

// The previous (direction 0, apex left) and next (direction 1, apex right) preset arrows.
class NextPresetButtonLAF : public juce::LookAndFeel_V4
{
public:
    explicit NextPresetButtonLAF (int direction);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    const int direction;
};

// The A/B toggle: "A/B" with the active side white and bold (off means A, on means B).
class ABButtonLAF : public juce::LookAndFeel_V4
{
public:
    ABButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isHighlighted, bool isDown) override;
};

// The A/B copy button: its text in light grey whatever its state.
class CopyButtonLAF : public juce::LookAndFeel_V4
{
public:
    CopyButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;

    // A text wider than the button is narrowed down to this scale; beyond it, it is cut.
    static constexpr float minimumCopyTextScale = 0.8f;
};

// Undo and redo: white text while usable, light grey when disabled.
class UndoButtonLAF : public juce::LookAndFeel_V4
{
public:
    UndoButtonLAF() = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
};
} // namespace ferro
