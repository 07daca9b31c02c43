// The main panel: its controls, overlays, tooltips, bypass overlay and level display.
#include "EditorTestSupport.h"
#include "support/MessageLoopWatchdog.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <thread>

using namespace dravik::test;

namespace
{
// A panel on the product's core, laid out as the shell lays it out.
struct PanelFixture
{
    // Forwards presetBar to the core and gives the panel the 383 by 444 bounds that the shell
    // tests expect at every GUI scale. The panel must be visible because JUCE's getComponentAt
    // answers null for a hidden component, and the hit tests below would then find nothing.
    explicit PanelFixture (bool presetBar = false) : core (presetBar)
    {
        panel.setBounds (0, 0, 383, 444);
        panel.setVisible (true);
    }

    // Declared before the panel, so the core is built first and destroyed last; the panel refers
    // to core.core for its whole life.
    CoreOnly core;
    ferro::DravikFreeEditor panel { core.core };
};

// One row of the control table: where a control must sit, which parameter it was found to follow,
// and which text it must show.
struct ControlCase
{
    const char* name;
    juce::Component* control;
    juce::Rectangle<int> bounds;
    juce::String boundId; // empty: not bound
    juce::String text;    // a label's or toggle's text; empty: not checked
};

// The toggles and the menu bind through JUCE's attachments, which keep their parameter to
// themselves: a control counts as bound to a parameter when it follows it.
juce::String followedBoolean (juce::AudioProcessorValueTreeState& tree, juce::Button& toggle, const juce::String& id)
{
    // Drives the parameter to normalised 1 and then to 0, and reads the toggle after each step. On
    // the message thread the attachment updates at once, so no pump is needed. The parameter is
    // left at 0. A missing id, or a toggle that misses either change, yields an empty string,
    // which then fails the comparison with the expected id.
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return {};

    parameter->setValueNotifyingHost (1.0f);
    const bool on = toggle.getToggleState();
    parameter->setValueNotifyingHost (0.0f);
    const bool off = ! toggle.getToggleState();
    return on && off ? id : juce::String();
}

// The same probe for a choice: normalised 1 must select the menu's last item and 0 its first. The
// parameter is left on its first choice.
juce::String followedChoice (juce::AudioProcessorValueTreeState& tree, juce::ComboBox& box, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return {};

    parameter->setValueNotifyingHost (1.0f);
    const bool last = box.getSelectedItemIndex() == box.getNumItems() - 1;
    parameter->setValueNotifyingHost (0.0f);
    const bool first = box.getSelectedItemIndex() == 0;
    return last && first ? id : juce::String();
}

// Building the table has side effects, since each followedBoolean and followedChoice call moves
// its parameter through both ends. Bounds are in the panel's own coordinates at 100% scale. The
// band-range slider appears twice with the same bounds, once for each of its two attachments, so
// both ids get checked.
std::vector<ControlCase> controlTable (ferro::DravikFreeEditor& p)
{
    using R = juce::Rectangle<int>;
    auto& tree = p.core->getParameterTree();
    return {
        { "edition label", &p.editionLabel, R (150, 22, 47, 14), {}, "FREE" },
        { "Rozaz knob", &p.rozazKnob, R (106, 72, 173, 173), p.rozazKnob.attachment.parameterId, {} },
        { "Rozaz box", &p.rozazBox, R (170, 147, 45, 25), p.rozazBox.attachment.parameterId, {} },
        { "Rozaz caption", &p.rozazCaption, R (105, 251, 175, 20), {}, "PUNCHINESS" },
        { "stereo-link toggle", &p.stereoLinkToggle, R (46, 290, 65, 14), followedBoolean (tree, p.stereoLinkToggle, "DravStereoLink"), "stereo link" },
        { "soft-clip toggle", &p.softClipToggle, R (119, 290, 65, 14), followedBoolean (tree, p.softClipToggle, "DravSoftClip"), "soft clip" },
        { "Attack knob", &p.attackKnob, R (46, 310, 65, 65), p.attackKnob.attachment.parameterId, {} },
        { "Attack caption", &p.attackCaption, R (46, 378, 65, 14), {}, "Attack" },
        { "Attack box", &p.attackBox, R (46, 390, 64, 12), p.attackBox.attachment.parameterId, {} },
        { "Smoother knob", &p.smootherKnob, R (119, 310, 65, 65), p.smootherKnob.attachment.parameterId, {} },
        { "Smoother caption", &p.smootherCaption, R (119, 378, 65, 14), {}, "Smoother" },
        { "Smoother box", &p.smootherBox, R (119, 390, 64, 12), p.smootherBox.attachment.parameterId, {} },
        { "solo toggle", &p.soloToggle, R (230, 290, 51, 14), followedBoolean (tree, p.soloToggle, "DravSolo"), "solo" },
        { "stereo-mode menu", &p.stereoModeMenu, R (285, 290, 51, 14), followedChoice (tree, p.stereoModeMenu, "DravStereoMode"), {} },
        { "mode selector", &p.modeSelector, R (230, 312, 110, 32), p.modeSelector.attachment.parameterId, {} },
        { "band-range slider (low)", &p.bandRange, R (232, 357, 104, 15), p.bandRange.lowAttachment.parameterId, {} },
        { "band-range slider (high)", &p.bandRange, R (232, 357, 104, 15), p.bandRange.highAttachment.parameterId, {} },
        { "filter caption", &p.filterCaption, R (232, 378, 106, 14), {}, "Filter" },
        { "low-frequency box", &p.lowFrequencyBox, R (230, 378, 40, 12), p.lowFrequencyBox.attachment.parameterId, {} },
        { "high-frequency box", &p.highFrequencyBox, R (300, 378, 40, 12), p.highFrequencyBox.attachment.parameterId, {} },
        { "input fader", &p.inputFader, R (28, 72, 47, 182), p.inputFader.attachment.parameterId, {} },
        { "input caption", &p.inputCaption, R (23, 255, 47, 14), {}, "Input" },
        { "input box", &p.inputBox, R (20, 50, 47, 22), p.inputBox.attachment.parameterId, {} },
        { "output fader", &p.outputFader, R (310, 72, 47, 182), p.outputFader.attachment.parameterId, {} },
        { "output caption", &p.outputCaption, R (310, 255, 47, 14), {}, "Output" },
        { "output box", &p.outputBox, R (317, 50, 47, 22), p.outputBox.attachment.parameterId, {} },
    };
}

// Returns the first juce::Slider among the fader's direct children. A fader without one throws,
// and Google Test reports that as a failure of the calling test.
juce::Slider& innerSlider (GUIFader& fader)
{
    for (auto* child : fader.getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            return *slider;

    throw std::runtime_error ("a fader without its slider");
}

// Checks for a label first, then a button. Any other component gives an empty string, which fails
// against a non-empty expected text.
juce::String textOf (juce::Component* c)
{
    if (auto* label = dynamic_cast<juce::Label*> (c))
        return label->getText();
    if (auto* button = dynamic_cast<juce::Button*> (c))
        return button->getButtonText();
    return {};
}
} // namespace

TEST (MainPanel, ControlsSitWhereTheyShouldBoundToTheRightParameters)
{
    PanelFixture f;
    // Controls missing from this map, the labels and captions, must come out with an empty id, so
    // an attachment on a caption fails as well.
    const std::map<juce::String, juce::String> expectedIds {
        { "Rozaz knob", "DravRozaz" },           { "Rozaz box", "DravRozaz" },
        { "stereo-link toggle", "DravStereoLink" }, { "soft-clip toggle", "DravSoftClip" },
        { "Attack knob", "DravAttack" },         { "Attack box", "DravAttack" },
        { "Smoother knob", "DravSmoother" },     { "Smoother box", "DravSmoother" },
        { "solo toggle", "DravSolo" },           { "stereo-mode menu", "DravStereoMode" },
        { "mode selector", "DravMode" },         { "band-range slider (low)", "DravLowFrequency" },
        { "band-range slider (high)", "DravHighFrequency" }, { "low-frequency box", "DravLowFrequency" },
        { "high-frequency box", "DravHighFrequency" }, { "input fader", "InputGain" },
        { "input box", "InputGain" },            { "output fader", "GlobalOutputVolume" },
        { "output box", "GlobalOutputVolume" },
    };

    const auto table = controlTable (f.panel);
    EXPECT_EQ (table.size(), 26u); // 25 controls, the range slider twice for its two IDs

    for (const auto& c : table)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.control->getBounds(), c.bounds);
        EXPECT_EQ (c.control->getParentComponent(), &f.panel);
        EXPECT_TRUE (c.control->isVisible());

        const auto expected = expectedIds.find (c.name);
        EXPECT_EQ (c.boundId, expected != expectedIds.end() ? expected->second : juce::String());

        if (c.boundId.isNotEmpty())
        {
            EXPECT_NE (f.core.core.getParameterTree().getParameter (c.boundId), nullptr);
        }

        if (c.text.isNotEmpty())
        {
            EXPECT_EQ (textOf (c.control), c.text);
        }
    }

    // Item order matters: followedChoice relies on normalised 0 selecting the first item and 1 the
    // last.
    juce::StringArray items;
    for (int i = 0; i < f.panel.stereoModeMenu.getNumItems(); ++i)
        items.add (f.panel.stereoModeMenu.getItemText (i));
    EXPECT_EQ (items, juce::StringArray ({ "stereo", "mid", "side" }));

    juce::StringArray segments;
    for (auto* button : f.panel.modeSelector.getButtons())
        segments.add (button->getButtonText());
    EXPECT_EQ (segments, juce::StringArray ({ "Soft", "Hard" }));

    // Compared as exact ARGB integers, alpha byte included.
    EXPECT_EQ (f.panel.bandRange.findColour (juce::Slider::backgroundColourId).getARGB(), 0xff1b1b1bu);
    EXPECT_EQ (f.panel.bandRange.findColour (juce::Slider::trackColourId).getARGB(), 0x80bfa575u);
    EXPECT_EQ (f.panel.bandRange.findColour (juce::Slider::thumbColourId).getARGB(), 0xffbfa575u);
}

TEST (MainPanel, LayoutFooterAndOverlays)
{
    PanelFixture f;
    auto& p = f.panel;

    // The toolbar spans the top 75 rows and the footer the last 28 (416 + 28 = 444), so both reach
    // the panel's edges. The bypass overlay covers rows 50 to 415 between them, and the lower
    // overlay covers the bottom 136 rows of that span, from 280.
    EXPECT_EQ (p.toolbar.getBounds(), juce::Rectangle<int> (0, 0, 383, 75));
    EXPECT_EQ (p.footer.getBounds(), juce::Rectangle<int> (0, 416, 383, 28));
    EXPECT_EQ (p.footer.descriptionLabel.getText(), "Musical Transient Enhancer");
    EXPECT_EQ (p.footer.makerLabel.getText(), "Korvane");
    EXPECT_EQ (p.footer.makerLabel.getBounds(), juce::Rectangle<int> (26, 0, 100, 28));
    EXPECT_EQ (p.footer.descriptionLabel.getBounds(), juce::Rectangle<int> (158, 0, 200, 28));
    EXPECT_EQ (p.bypassOverlay.getBounds(), juce::Rectangle<int> (15, 50, 353, 366));
    EXPECT_EQ (p.lowerOverlay.getBounds(), juce::Rectangle<int> (15, 280, 353, 136));
    // At rest the lower overlay is shown and the bypass overlay is hidden.
    EXPECT_TRUE (p.lowerOverlay.isVisible());
    EXPECT_FALSE (p.bypassOverlay.isVisible());
    // The tooltip window lives inside the panel rather than on the desktop.
    EXPECT_EQ (p.tooltipWindow.getParentComponent(), &p);
}

TEST (MainPanel, MouseOverTheLowerAreaReachesTheOverlayAndTheBoxesUnderTheToolbarStayReachable)
{
    PanelFixture f;
    auto& p = f.panel;

    // Every point lies inside the lower overlay's area of 15..367 by 280..415, corners included.
    // getComponentAt must return the overlay itself, not a control beneath it.
    for (auto point : { juce::Point<int> (15, 280), juce::Point<int> (78, 340), juce::Point<int> (150, 300),
                        juce::Point<int> (260, 320), juce::Point<int> (280, 364), juce::Point<int> (367, 415) })
        EXPECT_EQ (p.getComponentAt (point), &p.lowerOverlay) << point.toString();

    // A hit on a descendant also counts, since the hit test can return an inner part of a box or
    // button rather than the control itself.
    auto reaches = [&p] (juce::Point<int> point, juce::Component& target)
    {
        auto* hit = p.getComponentAt (point);
        return hit == &target || target.isParentOf (hit);
    };

    // (30, 60) lies both in the toolbar's 75 rows and in the input box at 20..66 by 50..71, so the
    // box must win the hit test over the overlapping toolbar. The same holds for the output box.
    EXPECT_TRUE (reaches ({ 30, 60 }, p.inputBox));
    EXPECT_TRUE (reaches ({ 340, 70 }, p.outputBox));
    EXPECT_TRUE (reaches ({ 265, 25 }, p.toolbar.bypassButton));
    EXPECT_TRUE (reaches ({ 345, 25 }, p.toolbar.settingsBox));
    // (190, 150) lies inside both the knob's bounds and the box's bounds, so either one answering
    // is accepted.
    EXPECT_TRUE (reaches ({ 190, 150 }, p.rozazKnob) || reaches ({ 190, 150 }, p.rozazBox));
}

TEST (MainPanel, TooltipsFollowThePreference)
{
    struct Case
    {
        const char* stored; // null: no key
        bool shown;
    };

    // Only a stored 0 turns tooltips off; an absent key, 0.5 and 1 all show them. The string goes
    // through getDoubleValue, so "0.5" is stored as 0.5.
    for (auto c : { Case { nullptr, true }, Case { "0", false }, Case { "0.5", true }, Case { "1", true } })
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "absent");
        // Each case uses a fresh core, and the preference is set before the panel is built. This
        // checks what the panel reads at construction, not how it reacts to a change.
        CoreOnly core;
        if (c.stored != nullptr)
            core.core.getPreferenceManager().setPreference ("Tooltips", juce::String (c.stored).getDoubleValue());

        ferro::DravikFreeEditor p (core.core);
        auto expect = [&] (juce::SettableTooltipClient& control, const char* text)
        { EXPECT_EQ (control.getTooltip(), c.shown ? juce::String (text) : juce::String()); };

        expect (p.rozazKnob, "Sets the punchiness of the punch effect");
        expect (p.rozazBox, "Sets the punchiness of the punch effect");
        expect (p.attackKnob, "Controls the attack of the punch effect");
        expect (p.attackBox, "Controls the attack of the punch effect");
        expect (p.smootherKnob, "Controls the amount of saturation smoothing");
        expect (p.smootherBox, "Controls the amount of saturation smoothing");
        expect (p.modeSelector, "Sets the punch mode");
        // Each segment button carries the selector's text too, so hovering either segment shows
        // it.
        for (auto* button : p.modeSelector.getButtons())
            expect (*button, "Sets the punch mode");
        expect (p.bandRange, "Sets the high and low range of the band processing filter");
        expect (p.lowFrequencyBox, "Sets the low frequency of the band processing filter");
        expect (p.highFrequencyBox, "Sets the high frequency of the band processing filter");
        expect (p.inputBox, "Input volume gain");
        expect (p.inputFader, "Input volume gain");
        expect (innerSlider (p.inputFader), "Input volume gain");
        expect (p.outputBox, "Output volume gain");
        expect (p.outputFader, "Output volume gain");
        expect (innerSlider (p.outputFader), "Output volume gain");

        // The C-style casts convert to the common SettableTooltipClient base, so one initializer
        // list can hold toggles, a menu and a label. These must stay without a tooltip whatever
        // the preference.
        for (juce::SettableTooltipClient* none : { (juce::SettableTooltipClient*) &p.stereoLinkToggle,
                                                   (juce::SettableTooltipClient*) &p.softClipToggle,
                                                   (juce::SettableTooltipClient*) &p.soloToggle,
                                                   (juce::SettableTooltipClient*) &p.stereoModeMenu,
                                                   (juce::SettableTooltipClient*) &p.rozazCaption })
            EXPECT_TRUE (none->getTooltip().isEmpty());
    }
}

TEST (MainPanel, TooltipsFollowAPreferenceChangeAndTheMenuOffersTheOpposite)
{
    PanelFixture f;
    auto& preferences = f.core.core.getPreferenceManager();
    auto& box = f.panel.toolbar.settingsBox;
    // Finds item id 3 in the settings menu's top level and returns its text. It returns an empty
    // string if the item is missing.
    auto tooltipItem = [&box]
    {
        for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next();)
            if (items.getItem().itemID == 3)
                return items.getItem().text;
        return juce::String();
    };

    // Nothing stored: the panel shows tooltips, and the menu offers to hide them.
    EXPECT_EQ (f.panel.lowFrequencyBox.getTooltip(), "Sets the low frequency of the band processing filter");
    EXPECT_EQ (tooltipItem(), "Hide Tooltips");

    // Choosing the item flips the preference. The combo box reports the choice asynchronously, so
    // the message loop is pumped before checking.
    box.setSelectedId (3);
    pump (200);
    // The -1 default tells a missing key apart from a stored 0, so this proves that 0.0 was
    // written. The panel's tooltips, the fader's inner slider included, are cleared at once.
    EXPECT_EQ (preferences.getPreference ("Tooltips", -1.0), 0.0);
    EXPECT_TRUE (f.panel.lowFrequencyBox.getTooltip().isEmpty());
    EXPECT_TRUE (innerSlider (f.panel.outputFader).getTooltip().isEmpty());
    EXPECT_EQ (tooltipItem(), "Show Tooltips");

    // Choosing the same item again stores 1.0 rather than removing the key.
    box.setSelectedId (3);
    pump (200);
    EXPECT_EQ (preferences.getPreference ("Tooltips", -1.0), 1.0);
    EXPECT_EQ (f.panel.highFrequencyBox.getTooltip(), "Sets the high frequency of the band processing filter");
    EXPECT_EQ (tooltipItem(), "Hide Tooltips");
}

TEST (MainPanel, BypassOverlayFollowsTheParameter)
{
    PanelFixture f;
    auto& p = f.panel;
    auto* bypass = f.core.core.getParameterTree().getParameter (kParameter_GlobalBypass);

    // From the message thread: at once, and in front of toolbar and footer.
    bypass->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (p.bypassOverlay.isVisible());
    // A higher child index means the overlay is painted later, so it lands in front of the toolbar
    // and footer when bypass turns on while the panel is open.
    EXPECT_GT (p.getIndexOfChildComponent (&p.bypassOverlay), p.getIndexOfChildComponent (&p.toolbar));
    EXPECT_GT (p.getIndexOfChildComponent (&p.bypassOverlay), p.getIndexOfChildComponent (&p.footer));
    bypass->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (p.bypassOverlay.isVisible());

    // From another thread: nothing until the message loop runs; several changes end in the last.
    std::thread host ([bypass]
    {
        bypass->setValueNotifyingHost (1.0f);
        bypass->setValueNotifyingHost (0.0f);
        bypass->setValueNotifyingHost (1.0f);
    });
    // Joining first ensures that all three changes have happened before the check that nothing is
    // visible yet.
    host.join();
    EXPECT_FALSE (p.bypassOverlay.isVisible());
    pump (50);
    EXPECT_TRUE (p.bypassOverlay.isVisible());
}

TEST (MainPanel, BypassOnAtOpeningShowsTheOverlayBehindToolbarAndFooter)
{
    CoreOnly core;
    // Bypass is set before the panel exists, so the panel's constructor must read it.
    setRaw (core.core, kParameter_GlobalBypass, 1.0f);
    ferro::DravikFreeEditor p (core.core);
    p.setBounds (0, 0, 383, 444);

    EXPECT_TRUE (p.bypassOverlay.isVisible());
    // The order is the opposite of a live change: a panel opened in bypass places the overlay
    // behind the toolbar.
    EXPECT_LT (p.getIndexOfChildComponent (&p.bypassOverlay), p.getIndexOfChildComponent (&p.toolbar));
}

TEST (MainPanel, MeterLaw)
{
    PanelFixture f;
    auto& knob = f.panel.rozazKnob;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Step
    {
        std::vector<float> frame;
        float expected;
    };
    // The rows pin down this law. The highest sample of a frame, NaN skipped, gives a target of
    // sin(peak·π/2), where a peak above 1 counts as 1 and a negative peak as 0. A target at or
    // above the shown level is taken at once. A lower target is approached by a fifth of the gap
    // per frame. An empty frame leaves the level alone. Worked example: {0.5, 0.2} gives sin(π/4)
    // = 0.70710677, and {0, 0} after it gives 0.8 of that.
    const float first = 0.70710677f;
    // Later rows: {2.0, 0.1} rises straight to 1, and {-0.5, -1} then falls to 0.8. {NaN, 0.2}
    // uses only 0.2, and its expression writes out the same rise-or-fall rule with 0.8 as the
    // level before.
    const Step steps[] = {
        { {}, 0.0f },
        { { 0.5f, 0.2f }, first },
        { { 0.0f, 0.0f }, 0.8f * first },
        { {}, 0.8f * first },
        { { 2.0f, 0.1f }, 1.0f },
        { { -0.5f, -1.0f }, 0.8f },
        { { nan, 0.2f }, std::max (std::sin (0.2f * 1.5707964f), 0.8f + (std::sin (0.2f * 1.5707964f) - 0.8f) * 0.2f) },
        { { nan, nan }, 0.0f }, // replaced below: 0.8 of the level before
    };

    // Holds the level actually shown, so the all-NaN row is checked against it: a frame of only
    // NaN acts like a zero target, giving 0.8 of the previous level.
    float previous = 0.0f;
    for (const auto& step : steps)
    {
        auto frame = step.frame;
        // An empty frame does not count as all-NaN here; it must leave the level unchanged, as the
        // first and fourth rows check.
        const bool allNan = ! frame.empty() && std::all_of (frame.begin(), frame.end(), [] (float v) { return std::isnan (v); });
        f.panel.meterCallback (frame);
        const float expected = allNan ? previous * 0.8f : step.expected;
        EXPECT_NEAR (knob.getMeterValue(), expected, 1e-6f);
        EXPECT_FALSE (std::isnan (knob.getMeterValue()));
        previous = knob.getMeterValue();
    }
}

namespace
{
// What the panel shows, control by control, as text.
std::map<std::string, std::string> shown (ferro::DravikFreeEditor& p)
{
    // Captures everything the panel displays, keyed by name, so two panels or two moments compare
    // with a single map equality. Numbers keep nine decimal places, so even small value
    // differences show.
    std::map<std::string, std::string> s;
    auto number = [] (double v) { return juce::String (v, 9).toStdString(); };

    for (auto [name, knob] : { std::pair ("Rozaz knob", &p.rozazKnob), std::pair ("Attack knob", &p.attackKnob),
                               std::pair ("Smoother knob", &p.smootherKnob) })
        s[name] = number (knob->getValue());

    for (auto [name, box] : { std::pair ("Rozaz box", &p.rozazBox), std::pair ("Attack box", &p.attackBox),
                              std::pair ("Smoother box", &p.smootherBox), std::pair ("low box", &p.lowFrequencyBox),
                              std::pair ("high box", &p.highFrequencyBox), std::pair ("input box", &p.inputBox),
                              std::pair ("output box", &p.outputBox) })
        s[name] = box->getText().toStdString();

    for (auto [name, fader] : { std::pair ("input fader", &p.inputFader), std::pair ("output fader", &p.outputFader) })
        s[name] = number (fader->getSlider().getValue());

    for (auto [name, toggle] : { std::pair ("stereo link", &p.stereoLinkToggle), std::pair ("soft clip", &p.softClipToggle),
                                 std::pair ("solo", &p.soloToggle), std::pair ("bypass button", &p.toolbar.bypassButton) })
        s[name] = toggle->getToggleState() ? "on" : "off";

    s["stereo mode"] = std::to_string (p.stereoModeMenu.getSelectedId());

    // Stays -1 when no segment is lit; if several are lit, the last one wins.
    int lit = -1;
    for (int i = 0; i < p.modeSelector.getButtons().size(); ++i)
        if (p.modeSelector.getButtons()[i]->getToggleState())
            lit = i;
    s["mode"] = std::to_string (lit);

    s["band low"] = number (p.bandRange.getMinValue());
    s["band high"] = number (p.bandRange.getMaxValue());
    s["bypass overlay"] = p.bypassOverlay.isVisible() ? "shown" : "hidden";
    return s;
}

// Keeps only the processor's parameters that are juce::RangedAudioParameter; any other kind is
// skipped and never exercised by the tests below.
juce::Array<juce::RangedAudioParameter*> everyParameter (korv::IPluginCore& core)
{
    juce::Array<juce::RangedAudioParameter*> all;
    for (auto* parameter : core.getParameterTree().processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            all.add (ranged);
    return all;
}

// Sets a normalised value from a host thread, then runs the message loop for a bounded time.
::testing::AssertionResult hostSets (juce::RangedAudioParameter& parameter, float value)
{
    // The host thread is joined before the loop runs, so the change is queued before
    // messageLoopAnswers pumps. Returning an AssertionResult lets ASSERT_TRUE stop the test with a
    // message when the loop fails to answer.
    std::thread host ([&parameter, value] { parameter.setValueNotifyingHost (value); });
    host.join();

    if (messageLoopAnswers (40))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the message loop stopped answering";
}

// Quiet NaN and both infinities, fed in turn.
const float notFinite[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity() };
} // namespace

TEST (MainPanel, AValueThatIsNotFiniteChangesNothingShownAndTheNextFiniteOneApplies)
{
    // A host sending these is warned by JUCE's range conversion; what we do with them is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    PanelFixture f;

    // For each parameter, 0.25 gives a reference snapshot. Before each non-finite value the
    // parameter moves to 0.75, so the bad value arrives on a changed state and the return to 0.25
    // is a real change. The display must not move on the bad value, and it must match the
    // reference once 0.25 is set again, which shows the bad value left nothing behind.
    for (auto* parameter : everyParameter (f.core.core))
    {
        SCOPED_TRACE (parameter->getParameterID().toStdString());
        ASSERT_TRUE (hostSets (*parameter, 0.25f));
        const auto atQuarter = shown (f.panel);

        for (auto bad : notFinite)
        {
            SCOPED_TRACE (bad);
            ASSERT_TRUE (hostSets (*parameter, 0.75f));
            const auto before = shown (f.panel);

            ASSERT_TRUE (hostSets (*parameter, bad));
            EXPECT_EQ (shown (f.panel), before);

            ASSERT_TRUE (hostSets (*parameter, 0.25f));
            EXPECT_EQ (shown (f.panel), atQuarter);
        }
    }
}

// Only NaN is held as it is, and not by a choice parameter: JUCE stores an infinity as an end
// of the range, and NaN as a choice's first choice.
TEST (MainPanel, OpenedWhileEveryParameterHoldsNaNItShowsTheDefaults)
{
    // A host sending these is warned by JUCE's range conversion; what we do with them is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    // The defaults come from a panel on a fresh core. The inner scope destroys that panel and its
    // core before the NaN core is built.
    std::map<std::string, std::string> defaults;
    {
        PanelFixture fresh;
        defaults = shown (fresh.panel);
    }

    CoreOnly core;
    for (auto* parameter : everyParameter (core.core))
    {
        // Choice parameters are skipped; every other ranged parameter is driven to NaN from a host
        // thread before any panel exists.
        if (dynamic_cast<juce::AudioParameterChoice*> (parameter) == nullptr)
        {
            ASSERT_TRUE (hostSets (*parameter, std::numeric_limits<float>::quiet_NaN()));
        }
    }

    // The panel opens on the core holding NaN and must show exactly what the fresh panel showed.
    ferro::DravikFreeEditor panel (core.core);
    panel.setBounds (0, 0, 383, 444);
    ASSERT_TRUE (messageLoopAnswers (100));
    EXPECT_EQ (shown (panel), defaults);
}
