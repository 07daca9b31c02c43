// The toolbar: its children, A/B with copy, the settings menu and, with the preset row on,
// the preset menu.
#include "EditorTestSupport.h"

#include "core/IPresetManager.h"

#include <map>

using namespace dravik::test;

namespace
{
struct ToolbarFixture
{
    // The toolbar is held on the heap so that reopen can destroy and rebuild it on the same core.
    // It is declared after core, so it is built after it.
    explicit ToolbarFixture (bool presetBar = false) : core (presetBar) { toolbar->setBounds (0, 0, 383, 75); }

    korv::IPluginCore& c() { return core.core; }

    void reopen()
    {
        // The old toolbar is reset before the new one is built, so any state that survives a
        // reopen must live in the core.
        toolbar.reset();
        toolbar = std::make_unique<korv::Toolbar> (core.core, 383, 444);
        toolbar->setBounds (0, 0, 383, 75);
    }

    // A choice in the popup: JUCE selects the id and reports it asynchronously.
    void choose (juce::ComboBox& box, int id)
    {
        box.setSelectedId (id);
        pump (30);
    }

    CoreOnly core;
    std::unique_ptr<korv::Toolbar> toolbar = std::make_unique<korv::Toolbar> (core.core, 383, 444);
};

struct MenuEntry
{
    // 0 for separators, shown as "-", and for submenu headings, which have no id of their own.
    int id;
    juce::String text;
    int depth;
    bool operator== (const MenuEntry& o) const { return id == o.id && text == o.text && depth == o.depth; }
};

// Walks depth-first: a heading is followed by its whole submenu at depth + 1 before the next item
// on its own level.
void collect (const juce::PopupMenu& menu, int depth, std::vector<MenuEntry>& out)
{
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSeparator)
            out.push_back ({ 0, "-", depth });
        else if (item.subMenu != nullptr)
        {
            out.push_back ({ 0, item.text, depth });
            collect (*item.subMenu, depth + 1, out);
        }
        else
            out.push_back ({ item.itemID, item.text, depth });
    }
}

std::vector<MenuEntry> entries (juce::ComboBox& box)
{
    std::vector<MenuEntry> out;
    collect (*box.getRootMenu(), 0, out);
    return out;
}

// Lets Google Test print the entries when a vector comparison fails.
std::ostream& operator<< (std::ostream& os, const MenuEntry& e) { return os << e.depth << ":" << e.id << ":" << e.text; }

// Counts the size broadcaster's change messages.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace

TEST (Toolbar, TopRowOnlyWhenThePresetRowIsOff)
{
    ToolbarFixture f;
    auto& t = *f.toolbar;

    // Exactly six children in this order, so none of the preset row's components are children
    // while the row is off.
    std::vector<juce::Component*> children (t.getChildren().begin(), t.getChildren().end());
    EXPECT_EQ (children, (std::vector<juce::Component*> { &t.logo, &t.productName, &t.bypassButton, &t.abButton,
                                                          &t.copyButton, &t.settingsBox }));
    EXPECT_EQ (t.logo.getBounds(), juce::Rectangle<int> (26, 18, 36, 17));
    EXPECT_EQ (t.productName.getBounds(), juce::Rectangle<int> (67, 0, 150, 52));
    EXPECT_EQ (t.productName.getText(), "Dravik");
    EXPECT_EQ (t.bypassButton.getBounds(), juce::Rectangle<int> (259, 17, 16, 18));
    EXPECT_EQ (t.abButton.getBounds(), juce::Rectangle<int> (289, 15, 34, 21));
    EXPECT_EQ (t.copyButton.getBounds(), juce::Rectangle<int> (288, 35, 36, 12));
    EXPECT_EQ (t.copyButton.getButtonText(), "copy to B");
    EXPECT_EQ (t.settingsBox.getBounds(), juce::Rectangle<int> (338, 20, 20, 13));

    // The preset row is still built and placed.
    EXPECT_EQ (t.presetBox.getBounds(), juce::Rectangle<int> (126, 50, 130, 25));
    EXPECT_EQ (t.previousArrow.getBounds(), juce::Rectangle<int> (109, 58, 8, 8));
    EXPECT_EQ (t.nextArrow.getBounds(), juce::Rectangle<int> (265, 58, 8, 8));
    EXPECT_EQ (t.undoButton.getBounds(), juce::Rectangle<int> (301, 55, 20, 15));
    EXPECT_EQ (t.redoButton.getBounds(), juce::Rectangle<int> (327, 55, 20, 15));
    EXPECT_EQ (t.undoBacking.getBounds(), juce::Rectangle<int> (295, 55, 58, 15));
    EXPECT_EQ (t.presetBox.getNumItems(), 0);

    // It does not listen to the preset manager.
    f.c().getPresetManager().sendChangeMessage();
    pump (30);
    EXPECT_EQ (t.presetBox.getNumItems(), 0);

    // Clicking the bypass toggle reaches the parameter through its binding.
    t.bypassButton.triggerClick();
    pump (30);
    EXPECT_EQ (raw (f.c(), kParameter_GlobalBypass), 1.0f);

    // Centring uses integer division: 384 gives 127, 129 gives 0 because -1 / 2 truncates toward
    // zero, and 120 gives -5, which places the box past the left edge.
    for (int width : { 384, 129, 120 })
    {
        t.setSize (width, 75);
        EXPECT_EQ (t.presetBox.getX(), (width - 130) / 2) << width;
    }
}

TEST (Toolbar, ABAndCopySequence)
{
    ToolbarFixture f;
    const auto& rozaz = korv::kParameter_DravRozaz;

    struct Step
    {
        const char* action; // "set <value>", "ab", "copy", "reopen"
        float rozazAfter;
        const char* copyText;
        bool bActive;
    };

    // B starts as the state the core was built with (Rozaz 0.5).
    const Step steps[] = {
        { "set 0.9", 0.9f, "copy to B", false },
        { "ab", 0.5f, "copy to A", true },  // A := 0.9, load B
        { "set 0.2", 0.2f, "copy to A", true },
        { "ab", 0.9f, "copy to B", false }, // B := 0.2, load A
        { "copy", 0.9f, "copy to B", false }, // B := 0.9
        { "set 0.7", 0.7f, "copy to B", false },
        { "ab", 0.9f, "copy to A", true },  // A := 0.7, load B (0.9)
        { "reopen", 0.9f, "copy to A", true }, // B stays active across editors
        { "set 0.3", 0.3f, "copy to A", true },
        { "ab", 0.7f, "copy to B", false }, // B := 0.3, load A: the 0.7 stored before the reopen
        { "ab", 0.3f, "copy to A", true },
    };

    // The table traces this rule. The A/B button stores the current values into the active slot
    // and loads the other slot. Copy stores the current values into the inactive slot. The copy
    // text names the inactive slot. Which slot is active is kept in the core, so it survives a
    // reopen.
    for (const auto& step : steps)
    {
        const juce::String action (step.action);
        SCOPED_TRACE (action);
        // For "set 0.9", the text after the first space, 0.9, becomes the raw value.
        if (action.startsWith ("set"))
            setRaw (f.c(), rozaz, action.fromFirstOccurrenceOf (" ", false, false).getFloatValue());
        else if (action == "ab")
            f.toolbar->abButton.triggerClick();
        else if (action == "copy")
            f.toolbar->copyButton.triggerClick();
        else
            f.reopen();
        // Pumped after every action, so any asynchronous reaction lands before the checks.
        pump (30);

        EXPECT_NEAR (raw (f.c(), rozaz), step.rozazAfter, 1e-6f);
        EXPECT_EQ (f.toolbar->copyButton.getButtonText(), step.copyText);
        EXPECT_EQ (f.toolbar->abButton.getToggleState(), step.bActive);
        EXPECT_EQ (f.c().isBStateActive(), step.bActive);
    }
}

TEST (Toolbar, SettingsMenuContent)
{
    ToolbarFixture f;
    // Size items use 1000 plus the size index, so 1001 is 100%, the item selected at the fixture's
    // default size.
    const std::vector<MenuEntry> expected {
        { 1, "Undo", 0 },   { 2, "Redo", 0 },      { 0, "-", 0 },      { 0, "GUI Scale", 0 },
        { 1000, "80%", 1 }, { 1001, "100%", 1 },   { 1002, "125%", 1 }, { 1003, "150%", 1 },
        { 3, "Hide Tooltips", 0 }, { 0, "-", 0 }, { 10, "About Dravik", 0 }, { 11, "Support", 0 },
    };
    EXPECT_EQ (entries (f.toolbar->settingsBox), expected);
    EXPECT_EQ (f.toolbar->settingsBox.getSelectedId(), 1001);
}

TEST (Toolbar, SizeChoices)
{
    // All sixteen pairs of current and chosen size, each on a fresh core and panel.
    for (int current = 0; current < 4; ++current)
        for (int chosen = 0; chosen < 4; ++chosen)
        {
            SCOPED_TRACE (juce::String (current) + " -> " + juce::String (chosen));
            CoreOnly core;
            setRaw (core.core, kParameter_GlobalUISize, (float) current);
            ferro::DravikFreeEditor panel (core.core);
            auto& t = panel.toolbar;
            pump (30);

            ChangeCounter counter;
            t.editorInfo.addChangeListener (&counter);
            // -1 marks a missing key, so re-choosing the current size must leave the preference
            // exactly as it was, present or not.
            const double storedBefore = core.core.getPreferenceManager().getPreference ("GlobalUISize", -1.0);

            t.settingsBox.setSelectedId (1000 + chosen);
            pump (50);

            // Re-choosing the current size broadcasts nothing and writes no preference. The index,
            // the parameter and the selected id still match the choice, and a real change writes
            // that size's entry from vossel_EditorSizes.
            const bool changes = chosen != current;
            EXPECT_EQ (counter.count, changes ? 1 : 0);
            EXPECT_EQ (t.editorInfo.sizeIndex, chosen);
            EXPECT_EQ (raw (core.core, kParameter_GlobalUISize), (float) chosen);
            EXPECT_EQ (core.core.getPreferenceManager().getPreference ("GlobalUISize", -1.0),
                       changes ? (double) korv::vossel_EditorSizes[(size_t) chosen] : storedBefore);
            EXPECT_EQ (t.settingsBox.getSelectedId(), 1000 + chosen);
            t.editorInfo.removeChangeListener (&counter);
        }
}

TEST (Toolbar, ASizeIdPastTheListIsClampedOnceForEverything)
{
    ToolbarFixture f;
    ChangeCounter counter;
    f.toolbar->editorInfo.addChangeListener (&counter);

    // Item 1007 would be size index 7, past the four sizes, so it is clamped to index 3. The
    // fixture starts at index 1, so exactly one broadcast follows.
    f.toolbar->settingsBox.getRootMenu()->addItem (1007, "too big");
    f.choose (f.toolbar->settingsBox, 1007);

    EXPECT_EQ (counter.count, 1);
    EXPECT_EQ (f.toolbar->editorInfo.sizeIndex, 3);
    EXPECT_EQ (raw (f.c(), kParameter_GlobalUISize), 3.0f);
    // 150 is the value stored for index 3, and the box's selection moves to the clamped item 1003.
    EXPECT_EQ (f.c().getPreferenceManager().getPreference ("GlobalUISize", -1.0), 150.0);
    EXPECT_EQ (f.toolbar->settingsBox.getSelectedId(), 1003);
    f.toolbar->editorInfo.removeChangeListener (&counter);
}

TEST (Toolbar, UndoChosenThriceUndoesThreeStepsTheFirstChangeIncluded)
{
    ToolbarFixture f;
    auto& tree = f.c().getParameterTree();
    auto* rozaz = tree.getParameter (korv::kParameter_DravRozaz);

    // Returns the enabled flag of the top-level item with this id; a missing item reads as
    // disabled.
    auto itemEnabled = [&f] (int id)
    {
        for (juce::PopupMenu::MenuItemIterator items (*f.toolbar->settingsBox.getRootMenu()); items.next();)
            if (items.getItem().itemID == id)
                return items.getItem().isEnabled;
        return false;
    };

    // Every change is an undo step, the first one that gives the parameter its value in the tree too.
    for (float value : { 0.8f, 0.1f, 0.3f })
    {
        // Each change gets its own transaction, so each becomes a separate undo step.
        tree.undoManager->beginNewTransaction();
        rozaz->beginChangeGesture();
        rozaz->setValueNotifyingHost (value);
        rozaz->endChangeGesture();
        pump (600); // the tree's timer brings the change into the undo history
    }

    EXPECT_TRUE (itemEnabled (1));
    EXPECT_FALSE (itemEnabled (2));
    EXPECT_TRUE (f.toolbar->undoButton.isEnabled());

    f.choose (f.toolbar->settingsBox, 1);
    EXPECT_NEAR (rozaz->getValue(), 0.1f, 1e-6f);
    f.choose (f.toolbar->settingsBox, 1);
    EXPECT_NEAR (rozaz->getValue(), 0.8f, 1e-6f);
    // The pump lets the menu and the buttons refresh their enabled state after the undo.
    pump (150);
    EXPECT_TRUE (itemEnabled (1));
    EXPECT_TRUE (f.toolbar->undoButton.isEnabled());

    f.choose (f.toolbar->settingsBox, 1);
    // The third undo reaches 0.5, the value the core started with, which shows that the first
    // change was recorded too. Only then does undo become unavailable.
    EXPECT_NEAR (rozaz->getValue(), 0.5f, 1e-6f);
    pump (150);
    EXPECT_FALSE (itemEnabled (1));
    EXPECT_TRUE (itemEnabled (2));
    EXPECT_FALSE (f.toolbar->undoButton.isEnabled());
    EXPECT_TRUE (f.toolbar->redoButton.isEnabled());

    // Redo replays the first change.
    f.choose (f.toolbar->settingsBox, 2);
    EXPECT_NEAR (rozaz->getValue(), 0.8f, 1e-6f);
}

TEST (Toolbar, SupportOpensTheSupportPageWithoutAShell)
{
    ToolbarFixture f;
    // Captures each launched command line in starts.
    RecordingLauncher launcher;

    f.choose (f.toolbar->settingsBox, 11);
    ASSERT_EQ (launcher.starts.size(), 1);
    EXPECT_EQ (launcher.starts[0], juce::StringArray ({ "xdg-open", "https://korvane.example/support/" }));
    // After a command, the selection returns to the current size item, 1001.
    EXPECT_EQ (f.toolbar->settingsBox.getSelectedId(), 1001);

    // The re-selection makes the next choice of the same command count again.
    f.choose (f.toolbar->settingsBox, 11);
    EXPECT_EQ (launcher.starts.size(), 2);
}

TEST (Toolbar, AboutRunsItsPageModallyAndComesBack)
{
    ToolbarFixture f;
    int built = 0;
    bool wasModal = false;
    // The factory is a static hook. The previous one is saved here and put back after the pump, so
    // later tests get the real page.
    const auto previous = korv::Toolbar::aboutPageFactory();
    korv::Toolbar::aboutPageFactory() = [&] (std::shared_ptr<CustomLookAndFeel> laf)
    {
        ++built;
        EXPECT_NE (laf, nullptr);
        auto page = std::make_unique<juce::Component>();
        // A window of its own, as the real page: the modal loop hands it the keyboard focus.
        page->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        // After 50 ms, while the page runs, this records whether the page is modal, checks that
        // the menu still shows About, and ends the modal state so the test can go on. The
        // SafePointer guards against a page that has already been deleted.
        juce::Timer::callAfterDelay (50, [&, p = juce::Component::SafePointer<juce::Component> (page.get())]
        {
            if (p != nullptr)
            {
                wasModal = p->isCurrentlyModal();
                EXPECT_EQ (f.toolbar->settingsBox.getSelectedId(), 10);
                p->exitModalState (0);
            }
        });
        return page;
    };

    f.choose (f.toolbar->settingsBox, 10);
    // Long enough for the 50 ms timer to fire and the page to close.
    pump (150);
    korv::Toolbar::aboutPageFactory() = previous;

    EXPECT_EQ (built, 1);
    EXPECT_TRUE (wasModal);
    // Once the page closes, the selection returns to the size item.
    EXPECT_EQ (f.toolbar->settingsBox.getSelectedId(), 1001);
}

// --- with the preset row on ---

namespace
{
struct PresetFixture : ToolbarFixture
{
    // Writes four preset files and an empty folder under the preset root. The broadcast and pump
    // let the toolbar, which listens while the preset row is on, rebuild its menu.
    PresetFixture() : ToolbarFixture (true)
    {
        root = f().getRootPresetDirectory();
        write (root.getChildFile ("Presets/Default/Default Preset.kv"));
        write (root.getChildFile ("Presets/Drums/Snappy.kv"));
        // The capital extension is still listed, as Soft at depth 3.
        write (root.getChildFile ("User/Mine/Deep/Soft.KV"));
        write (root.getChildFile ("Loose.kv")); // directly in the root: never listed
        // A folder holding no preset does not appear in the menu.
        root.getChildFile ("User/Empty/Nothing").createDirectory();
        f().sendChangeMessage();
        pump (50);
    }

    korv::IPresetManager& f() { return c().getPresetManager(); }

    // Writes a preset file from the core's current state, so every preset written in the fixture
    // starts out identical.
    void write (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        juce::XmlElement xml ("Korvane");
        xml.setAttribute ("product", "Dravik");
        xml.setAttribute ("version", "1.0.1");
        c().saveState (&xml, false);
        xml.writeTo (file);
    }

    int idOf (const juce::String& name)
    {
        // The true argument searches submenus too, so tree items are found. The first item with
        // matching text wins, and 0 means none matched.
        for (juce::PopupMenu::MenuItemIterator items (*toolbar->presetBox.getRootMenu(), true); items.next();)
            if (items.getItem().text == name)
                return items.getItem().itemID;
        return 0;
    }

    juce::File root;
};

// Records what a chooser would have asked.
struct ChooserRecorder
{
    // Swaps the static chooser hook for one that only records the flags, and puts the previous
    // hook back on destruction. The callback is never called, so no file is ever chosen.
    ChooserRecorder()
    {
        previous = korv::Toolbar::chooserLauncher();
        korv::Toolbar::chooserLauncher() = [this] (juce::FileChooser&, int flags,
                                                    std::function<void (const juce::FileChooser&)>)
        { launches.push_back (flags); };
    }
    ~ChooserRecorder() { korv::Toolbar::chooserLauncher() = previous; }

    std::vector<int> launches; // 6: save (save mode, files), 5: load (open mode, files)
    korv::Toolbar::ChooserLauncher previous;
};
} // namespace

TEST (PresetMenu, PresetRowChildrenAndMenu)
{
    PresetFixture f;
    auto& t = *f.toolbar;
    // The six top-row children plus the preset box, two arrows, undo, redo and the undo backing
    // make twelve.
    EXPECT_EQ (t.getNumChildComponents(), 12);
    EXPECT_EQ (t.presetBox.getParentComponent(), &t);
    // The backing sits directly before the undo button, so the button is painted over it.
    EXPECT_EQ (t.getIndexOfChildComponent (&t.undoBacking) + 1, t.getIndexOfChildComponent (&t.undoButton));

    // Folders become headings, and files become items numbered from 10000 in listed order with
    // their extension dropped. Loose.kv in the root and the empty folder are absent. The commands
    // follow the tree.
    const std::vector<MenuEntry> expected {
        { 0, "Presets", 0 },      { 0, "Default", 1 }, { 10000, "Default Preset", 2 }, { 0, "Drums", 1 },
        { 10001, "Snappy", 2 },   { 0, "User", 0 },    { 0, "Mine", 1 },               { 0, "Deep", 2 },
        { 10002, "Soft", 3 },     { 1, "Show Presets Folder...", 0 }, { 0, "-", 0 },
        { 2, "Save - 'Default Preset'", 0 }, { 3, "Save Preset As...", 0 }, { 4, "Load Preset...", 0 },
        { 5, "Default Preset", 0 }, { 0, "-", 0 },
    };
    EXPECT_EQ (entries (t.presetBox), expected);
    EXPECT_EQ (t.presetBox.getText(), "Default Preset");
}

TEST (PresetMenu, WithoutPresetsOnlyTheCommands)
{
    ToolbarFixture f (true);
    // With the path cleared and the folders gone, buildPresetMenu is called directly to rebuild
    // without waiting for a broadcast. The save item then names an empty preset.
    f.c().getPresetManager().setPresetPath ({});
    f.c().getPresetManager().getRootPresetDirectory().deleteRecursively();
    f.toolbar->buildPresetMenu();

    const std::vector<MenuEntry> expected {
        { 1, "Show Presets Folder...", 0 }, { 0, "-", 0 },        { 2, "Save - ''", 0 }, { 3, "Save Preset As...", 0 },
        { 4, "Load Preset...", 0 },         { 5, "Default Preset", 0 }, { 0, "-", 0 },
    };
    EXPECT_EQ (entries (f.toolbar->presetBox), expected);
}

TEST (PresetMenu, Choices)
{
    PresetFixture f;
    auto& t = *f.toolbar;
    auto& presets = f.f();
    ChooserRecorder chooser;
    RecordingLauncher launcher;

    // A tree item loads its file; the box and the save item follow the broadcast.
    f.choose (t.presetBox, f.idOf ("Snappy"));
    pump (50);
    EXPECT_TRUE (presets.getPresetPath().endsWith ("Presets/Drums/Snappy.kv"));
    EXPECT_EQ (t.presetBox.getText(), "Snappy");
    EXPECT_EQ (f.idOf ("Save - 'Snappy'"), 2);

    // "Show Presets Folder..." twice: revealed both times.
    f.choose (t.presetBox, 1);
    f.choose (t.presetBox, 1);
    ASSERT_EQ (launcher.starts.size(), 2);
    // The folder revealed is the preset root.
    EXPECT_EQ (launcher.starts[1], juce::StringArray (juce::String ("xdg-open"), f.root.getFullPathName()));

    // Save As and Load only launch a chooser; the recorder keeps their flags in order.
    f.choose (t.presetBox, 3);
    f.choose (t.presetBox, 4);
    ASSERT_EQ (chooser.launches.size(), 2u);
    EXPECT_EQ (chooser.launches, (std::vector<int> { 6, 5 }));

    // Command 5 loads the default preset.
    f.choose (t.presetBox, 5);
    pump (50);
    EXPECT_EQ (presets.getPresetName(), "Default Preset");
    EXPECT_EQ (t.presetBox.getText(), "Default Preset");

    // The arrows step through the folder's presets.
    t.nextArrow.triggerClick();
    pump (50);
    EXPECT_EQ (presets.getPresetName(), "Snappy");
    EXPECT_EQ (t.presetBox.getText(), "Snappy");
    t.previousArrow.triggerClick();
    pump (50);
    EXPECT_EQ (presets.getPresetName(), "Default Preset");
}

TEST (PresetMenu, SaveWritesOnlyToAPresetInsideThePresetFolders)
{
    struct Case
    {
        const char* name;
        std::function<juce::String (PresetFixture&)> location;
        bool savesInPlace;
    };

    // Lies outside the preset root; it serves both as a target and as a check that nothing was
    // written there.
    const juce::File outside = testHome().getChildFile ("elsewhere/Outside.kv");
    // Save writes in place only for an absolute path inside the root with a .kv extension in any
    // case and no link leading out. Every other case opens the save chooser and writes nothing.
    const Case cases[] = {
        { "factory preset", [] (PresetFixture& f) { return f.root.getChildFile ("Presets/Drums/Snappy.kv").getFullPathName(); }, true },
        { "extension in capitals", [] (PresetFixture& f) { return f.root.getChildFile ("User/Mine/Deep/Soft.KV").getFullPathName(); }, true },
        { "new file in a user folder", [] (PresetFixture& f) { return f.root.getChildFile ("User/New.kv").getFullPathName(); }, true },
        { "outside the root", [outside] (PresetFixture&) { return outside.getFullPathName(); }, false },
        { "climbs out with ..", [] (PresetFixture& f) { return f.root.getFullPathName() + "/User/../../Escaped.kv"; }, false },
        { "relative path", [] (PresetFixture&) { return juce::String ("User/Mine.kv"); }, false },
        { "other extension", [] (PresetFixture& f) { return f.root.getChildFile ("User/Mine.xml").getFullPathName(); }, false },
        { "empty", [] (PresetFixture&) { return juce::String(); }, false },
        { "through a link out of the root", [] (PresetFixture& f)
          {
              // A directory outside the root, linked into User so that a path through the link
              // resolves outside the root.
              auto target = testHome().getChildFile ("linked");
              target.createDirectory();
              f.root.getChildFile ("User/Link").deleteFile();
              target.createSymbolicLink (f.root.getChildFile ("User/Link"), true);
              return f.root.getChildFile ("User/Link/Trap.kv").getFullPathName();
          }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetFixture f;
        ChooserRecorder chooser;
        const auto location = c.location (f);

        // As a host chunk restores it.
        juce::XmlElement state ("Dravik");
        f.c().saveState (&state, true);
        state.setAttribute (kPresetLocation, location);
        f.c().loadState (&state, true);
        // In the empty case, the manager's path is also cleared explicitly.
        if (location.isEmpty())
            f.f().setPresetPath ({});
        pump (50);

        // 0.25 is the value the written file must then contain.
        setRaw (f.c(), korv::kParameter_DravRozaz, 0.25f);
        f.choose (f.toolbar->presetBox, 2);

        // A location that is not absolute maps to a path that does not exist.
        const juce::File target (juce::File::isAbsolutePath (location) ? location : juce::String ("/nonexistent"));
        if (c.savesInPlace)
        {
            EXPECT_TRUE (chooser.launches.empty());
            auto xml = juce::parseXML (target);
            ASSERT_NE (xml, nullptr);
            EXPECT_TRUE (xml->toString().contains ("0.25"));
        }
        else
        {
            ASSERT_EQ (chooser.launches.size(), 1u);
            EXPECT_EQ (chooser.launches[0], 6);
            // Checks the places the escaping cases point at: the climb out of the root with ..,
            // the link target and the outside file.
            EXPECT_FALSE (testConfigHome().getChildFile ("Korvane/Escaped.kv").exists());
            EXPECT_FALSE (testHome().getChildFile ("linked/Trap.kv").exists());
            EXPECT_FALSE (outside.exists());
        }
    }
}

// The current preset can move while the menu still names the one before: the default preset's
// fallback moves it without a broadcast, and a save can be chosen before the broadcast of a step
// or a restored host state arrives. "Save" writes the file it names and nothing else.
TEST (PresetMenu, SaveWritesTheFileItNamesAfterTheCurrentPresetMoved)
{
    struct Case
    {
        const char* name;
        std::function<void (PresetFixture&)> move;
    };

    // Each case moves the current preset away from Same: the default preset's fallback once its
    // preferred file is missing, a direct next-arrow step, or a host state naming Tail.
    const Case cases[] = {
        { "default preset whose preferred file is gone", [] (PresetFixture& f)
          {
              f.c().getPreferenceManager().setPreference (korv::kDefaultPresetPreference,
                                                          f.root.getChildFile ("User/Gone.kv").getFullPathName());
              f.choose (f.toolbar->presetBox, 5);
          } },
        { "next arrow", [] (PresetFixture& f) { f.toolbar->buttonClicked (&f.toolbar->nextArrow); } },
        { "host state restore", [] (PresetFixture& f)
          {
              juce::XmlElement state ("Dravik");
              f.c().saveState (&state, true);
              state.setAttribute (kPresetLocation, f.root.getChildFile ("User/Tail.kv").getFullPathName());
              f.c().loadState (&state, true);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetFixture f;
        // Same and Tail are both written before Same is loaded, so the save item names Same.
        const auto same = f.root.getChildFile ("User/Same.kv");
        const auto tail = f.root.getChildFile ("User/Tail.kv");
        const auto factoryDefault = f.root.getChildFile ("Presets/Default/Default Preset.kv");
        f.write (same);
        f.write (tail);
        f.f().loadPreset (same);
        pump (50);
        ASSERT_EQ (f.idOf ("Save - 'Same'"), 2);

        // These contents are kept to show that neither the factory default nor Tail gets
        // overwritten.
        const auto factoryBefore = factoryDefault.loadFileAsString();
        const auto tailBefore = tail.loadFileAsString();

        // The move runs synchronously and no pump follows, so any broadcast it queued is still
        // pending when save is chosen.
        c.move (f);
        EXPECT_NE (f.f().getPresetPath(), same.getFullPathName());

        // Chosen at once, before any pending message is handled: the menu still names "Same".
        setRaw (f.c(), korv::kParameter_DravRozaz, 0.3125f);
        ASSERT_EQ (f.idOf ("Save - 'Same'"), 2);
        // Selecting without notification and then calling comboBoxChanged directly runs the save
        // synchronously, before any queued broadcast is handled.
        f.toolbar->presetBox.setSelectedId (2, juce::dontSendNotification);
        f.toolbar->comboBoxChanged (&f.toolbar->presetBox);
        pump (50);

        EXPECT_EQ (factoryDefault.loadFileAsString(), factoryBefore);
        EXPECT_EQ (tail.loadFileAsString(), tailBefore);
        // The new raw value reaches Same's file.
        EXPECT_TRUE (same.loadFileAsString().contains ("value=\"0.3125\""));

        // Saving makes Same the current preset again, and both the menu and the box follow.
        EXPECT_EQ (f.f().getPresetPath(), same.getFullPathName());
        EXPECT_EQ (f.idOf ("Save - 'Same'"), 2);
        EXPECT_EQ (f.toolbar->presetBox.getText(), "Same");

        // The next case's core starts from fresh preset folders and preferences.
        f.root.deleteRecursively();
    }
}
