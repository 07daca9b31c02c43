/*
 * Builds the toolbar's controls at fixed design coordinates and routes their events. Button and
 * combo-box callbacks dispatch by pointer or by menu item id to undo/redo, A/B switching, GUI
 * size, the tooltip preference, the about page and the preset actions. A 100 ms timer keeps the
 * undo/redo buttons and menu items enabled to match the undo manager. The preset menu is rebuilt
 * on every preset-manager broadcast, and the settings menu on every preference change. The about
 * page and the file dialog go through two replaceable static hooks; the dialog reports back
 * asynchronously into the load and save lambdas set up in the constructor.
 */
#include "editor/Toolbar.h"

#include "core/GlobalIds.h"
#include "core/IPreferenceManager.h"
#include "core/IPresetManager.h"
#include "lookandfeel/Colours.h"
#include "lookandfeel/CustomLookAndFeel.h"
#include "lookandfeel/Fonts.h"
#include "platform/MakerAddresses.h"
#include "platform/OpenUrl.h"
#include "widgets/RegWindow.h"

#include <filesystem>

namespace korv
{
namespace
{
// Preference key for showing tooltips: 1.0 shows them, 0.0 hides them, and 1.0 is the default
// everywhere it is read.
const juce::String tooltipsKey ("Tooltips");

// Until the real page is wired in, "About" shows an empty dialog.
std::unique_ptr<juce::Component> placeholderAboutPage (std::shared_ptr<CustomLookAndFeel> laf)
{
    // The page receives the look-and-feel that runAboutPage creates for it.
    auto page = std::make_unique<RegWindow> (std::move (laf), juce::String ("About"));
    page->centreWithSize (400, 300);
    return page;
}

juce::File resolvedPath (const juce::File& file)
{
    // weakly_canonical resolves the existing part of the path, including "." and "..", so
    // "/presets/../other/x" becomes "/other/x". Any error yields a default juce::File, which
    // isSafeSaveTarget treats as a failure.
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (file.getFullPathName().toStdString(), error);
    return error ? juce::File() : juce::File (juce::String (resolved.string()));
}
} // namespace

Toolbar::AboutPageFactory& Toolbar::aboutPageFactory()
{
    // A function-local static: there is one factory per process, and assigning through the
    // returned reference changes it for every toolbar.
    static AboutPageFactory factory = placeholderAboutPage;
    return factory;
}

Toolbar::ChooserLauncher& Toolbar::chooserLauncher()
{
    // By default the dialog is launched asynchronously, so the callback runs after this call has
    // returned.
    static ChooserLauncher launcher = [] (juce::FileChooser& fileChooser, int flags,
                                          std::function<void (const juce::FileChooser&)> callback)
    { fileChooser.launchAsync (flags, std::move (callback)); };
    return launcher;
}

Toolbar::Toolbar (IPluginCore& c, int width, int height)
    : editorInfo ((float) width, (float) height),
      bypassButton (c.getParameterTree()),
      abButton (c.getParameterTree()),
      core (&c),
      productInfo (&c.getProductInfo()),
      presetManager (&c.getPresetManager())
{
    // The toolbar's empty strip lies over the panel's input and output boxes: only its
    // children take the mouse, so those boxes stay reachable.
    setInterceptsMouseClicks (false, true);

    const auto hand = juce::MouseCursor::PointingHandCursor;

    // All coordinates are design pixels; the editor's transform scales them.
    logo.setBounds (26, 18, 36, 17);
    logo.fillColour = juce::Colours::white;
    addAndMakeVisible (logo);

    productName.setBounds (67, 0, 150, 52);
    productName.setText (productInfo->productName, juce::dontSendNotification);
    productName.setJustificationType (juce::Justification::centredLeft);
    productName.setColour (juce::Label::textColourId, juce::Colours::white);
    productName.setFont (juce::Font (ferro::KVBoldTypeface()).withPointHeight (17.0f));
    addAndMakeVisible (productName);

    bypassButton.setBounds (259, 17, 16, 18);
    // The button is bound to the global bypass parameter by its id.
    bypassButton.setParameterId (kParameter_GlobalBypass);
    bypassButton.setLookAndFeel (&bypassButtonLAF);
    bypassButton.setMouseCursor (hand);
    addAndMakeVisible (bypassButton);

    // The core remembers which snapshot is active, so a reopened editor carries on with it.
    const bool bActive = core->isBStateActive();

    abButton.setBounds (289, 15, 34, 21);
    abButton.setLookAndFeel (&abButtonLAF);
    abButton.setMouseCursor (hand);
    // Sets the restored state quietly, so no click handling runs and the snapshots are not
    // swapped.
    abButton.setToggleState (bActive, juce::dontSendNotification);
    abButton.onClick = [this] { switchAB(); };
    addAndMakeVisible (abButton);

    copyButton.setBounds (288, 35, 36, 12);
    copyButton.setLookAndFeel (&copyButtonLAF);
    copyButton.setMouseCursor (hand);
    // The label names the inactive snapshot, which is the one copyAB overwrites.
    copyButton.setButtonText (bActive ? "copy to A" : "copy to B");
    copyButton.onClick = [this] { copyAB(); };
    addAndMakeVisible (copyButton);

    settingsBox.setBounds (338, 20, 20, 13);
    settingsBox.setLookAndFeel (&settingsMenuLAF);
    settingsBox.setMouseCursor (hand);
    // Both combo boxes report through comboBoxChanged, which tells them apart by pointer.
    settingsBox.addListener (this);
    addAndMakeVisible (settingsBox);

    // The preset row is always built and placed (resized), but joins the toolbar only when
    // the product asks for it.
    undoBacking.setColour (Vossel_Component::backgroundColourId, ferro::Colours::toolbar);
    undoBacking.setCornerRadius (4);
    undoButton.setButtonText ("undo");
    redoButton.setButtonText ("redo");

    if (core->getPluginCapabilities().hasPresetBar)
    {
        presetBox.setLookAndFeel (&presetMenuLAF);
        presetBox.addListener (this);
        addAndMakeVisible (presetBox);

        previousArrow.setLookAndFeel (&previousArrowLAF);
        previousArrow.addListener (this);
        addAndMakeVisible (previousArrow);
        nextArrow.setLookAndFeel (&nextArrowLAF);
        nextArrow.addListener (this);
        addAndMakeVisible (nextArrow);

        addAndMakeVisible (undoBacking);

        for (auto* button : { &undoButton, &redoButton })
        {
            button->setLookAndFeel (&undoButtonLAF);
            button->addListener (this);
            addAndMakeVisible (button);
        }

        // Every broadcast rebuilds the preset menu.
        presetManager->addChangeListener (this);
        buildPresetMenu();
        showPresetName();
    }

    // The menu must exist before selectCurrentSize can select its size item.
    buildSettingsMenu();
    core->getPreferenceManager().addListener (this);
    selectCurrentSize();

    loadCallback = [this] (const juce::FileChooser& fileChooser)
    {
        const auto file = fileChooser.getResult();

        // A cancelled dialog yields an empty path, and then nothing is loaded.
        if (file.getFullPathName().isNotEmpty())
            presetManager->loadPreset (file);
    };
    saveCallback = [this] (const juce::FileChooser& fileChooser)
    {
        const auto file = fileChooser.getResult();

        if (file.getFullPathName().isNotEmpty())
            presetManager->savePreset (file);
    };

    // The undo manager is polled here; nothing in this class is notified when its history changes.
    startTimer (100);
}

Toolbar::~Toolbar()
{
    // Closed while the about page runs (the host may close the editor meanwhile): end its loop,
    // so the handler that runs it can return.
    if (auto* page = runningAboutPage.getComponent())
        page->exitModalState (0);

    stopTimer();

    // Detaches the menu and preset-row look-and-feels, including those of the combo boxes' popup
    // menus.
    settingsBox.setLookAndFeel (nullptr);
    settingsBox.getRootMenu()->setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    presetBox.getRootMenu()->setLookAndFeel (nullptr);
    previousArrow.setLookAndFeel (nullptr);
    nextArrow.setLookAndFeel (nullptr);
    undoButton.setLookAndFeel (nullptr);
    redoButton.setLookAndFeel (nullptr);

    previousArrow.removeListener (this);
    nextArrow.removeListener (this);
    undoButton.removeListener (this);
    redoButton.removeListener (this);
    settingsBox.removeListener (this);
    presetBox.removeListener (this);

    presetManager->removeChangeListener (this);
    core->getPreferenceManager().removeListener (this);
}

void Toolbar::preferenceChanged()
{
    selectCurrentSize();
    buildSettingsMenu();
}

void Toolbar::resized()
{
    const int width = getWidth();
    // Centres the 130-pixel preset box. At a width of 383, x0 = 126, the arrows sit at 109 and
    // 265, and the undo backing spans 295 to 353 behind the buttons at 301 and 327.
    const int x0 = (width - 130) / 2;

    presetBox.setBounds (x0, 50, 130, 25);
    previousArrow.setBounds (x0 - 17, 58, 8, 8);
    nextArrow.setBounds (x0 + 139, 58, 8, 8);
    undoButton.setBounds (width - 82, 55, 20, 15);
    redoButton.setBounds (width - 56, 55, 20, 15);
    undoBacking.setBounds (width - 88, 55, 58, 15);
}

void Toolbar::buttonClicked (juce::Button* button)
{
    if (button == &previousArrow || button == &nextArrow)
    {
        // The name is shown at once because the step's broadcast may come later.
        presetManager->stepToNextPreset (button == &previousArrow ? StepDirection::previous : StepDirection::next);
        showPresetName();
    }
    else if (button == &undoButton || button == &redoButton)
    {
        undoOrRedo (button == &redoButton);
    }
}

void Toolbar::undoOrRedo (bool redo)
{
    auto* undoManager = core->getParameterTree().undoManager;

    // A state a host restored on another thread goes into the tree first: the history from before
    // it must not be undone into the restored values.
    if (undoManager != nullptr && core->bringTreeUpToDate())
    {
        // Runs only when a history exists and bringTreeUpToDate reports success.
        if (redo)
            undoManager->redo();
        else
            undoManager->undo();
    }

    // Refreshes the buttons at once instead of waiting for the next timer tick.
    updateUndoStatus();
}

void Toolbar::comboBoxChanged (juce::ComboBox* box)
{
    // With nothing selected the id is 0, which neither handler acts on beyond restoring the
    // displayed selection.
    const int id = box->getSelectedId();

    if (box == &settingsBox)
        settingsChanged (id);
    else if (box == &presetBox)
        presetChanged (id);
}

void Toolbar::timerCallback() { updateUndoStatus(); }

// Only the preset manager registers this listener, so any broadcast means the preset list or the
// current preset may have changed.
void Toolbar::changeListenerCallback (juce::ChangeBroadcaster*) { buildPresetMenu(); }

void Toolbar::updateUndoStatus()
{
    auto* undoManager = core->getParameterTree().undoManager;
    const bool canUndo = undoManager != nullptr && undoManager->canUndo();
    const bool canRedo = undoManager != nullptr && undoManager->canRedo();

    undoButton.setEnabled (canUndo);
    redoButton.setEnabled (canRedo);

    // Edits the items in place through the reference, so the next popup shows Undo and Redo greyed
    // out or not. Both are top-level items.
    for (juce::PopupMenu::MenuItemIterator items (*settingsBox.getRootMenu()); items.next();)
    {
        auto& item = items.getItem();

        if (item.itemID == undoId)
            item.isEnabled = canUndo;
        else if (item.itemID == redoId)
            item.isEnabled = canRedo;
    }
}

void Toolbar::buildSettingsMenu()
{
    settingsBox.clear();
    // addItemList numbers the items consecutively from undoId: Undo gets 1 and Redo gets 2,
    // matching redoId.
    settingsBox.addItemList ({ "Undo", "Redo" }, undoId);
    settingsBox.addSeparator();

    juce::PopupMenu sizes;
    const auto names = vossel_EditorSizeNames();

    // Size items take ids from 1000 upwards: the third name gets 1002, which setGuiSize turns into
    // index 2.
    for (int i = 0; i < names.size(); ++i)
        sizes.addItem (firstSizeId + i, names[i], true, false);

    settingsBox.getRootMenu()->addSubMenu ("GUI Scale", sizes, true);

    // Read with the same default as the panel, so the item always offers the opposite of
    // what the panel shows.
    const bool shown = core->getPreferenceManager().getPreference (tooltipsKey, 1.0) != 0.0;
    settingsBox.addItem (shown ? "Hide Tooltips" : "Show Tooltips", tooltipsId);
    settingsBox.addSeparator();
    settingsBox.addItem ("About " + productInfo->productName, aboutId);
    settingsBox.addItem ("Support", supportId);

    // Rebuilt items start enabled, so the undo state is applied again.
    updateUndoStatus();
}

void Toolbar::selectCurrentSize()
{
    const auto* raw = core->getParameterTree().getRawParameterValue (kParameter_GlobalUISize);
    // The parameter holds the size index, so index 1 selects id 1001; the float is truncated.
    // Without the parameter the first size is selected.
    const int index = raw != nullptr ? (int) (raw->load() + (float) firstSizeId) : firstSizeId;
    settingsBox.setSelectedId (index, juce::dontSendNotification);
}

void Toolbar::settingsChanged (int id)
{
    auto& preferences = core->getPreferenceManager();

    if (id == undoId || id == redoId)
    {
        undoOrRedo (id == redoId);
    }
    else if (id == tooltipsId)
    {
        const double value = preferences.getPreference (tooltipsKey, 1.0);
        // Any nonzero value counts as shown and is flipped to 0.0; 0.0 becomes 1.0.
        preferences.setPreference (tooltipsKey, value == 0.0 ? 1.0 : 0.0);
    }
    else if (id == aboutId)
    {
        // Taken before the modal loop, because the toolbar may be deleted while it runs.
        const juce::Component::SafePointer<Toolbar> self (this);
        runAboutPage();

        // The host may have closed the editor while the page was open.
        if (self == nullptr)
            return;
    }
    else if (id == supportId)
    {
        platform::openUrl (platform::supportPageUrl());
    }
    else if (id >= firstSizeId)
    {
        setGuiSize (id);
    }

    // Puts the selection back on the current size, so the box does not keep an action item
    // selected.
    selectCurrentSize();
}

void Toolbar::runAboutPage()
{
    auto laf = std::make_shared<CustomLookAndFeel>();
    // When the factory returns null, nothing is shown.
    auto page = aboutPageFactory() (laf);

    if (page == nullptr)
        return;

    const juce::Component::SafePointer<Toolbar> self (this);
    runningAboutPage = page.get();
    // Blocks until the page ends its modal state, either by itself or through the destructor.
    page->runModalLoop();
    page.reset();

    // The member is touched only if the toolbar still exists.
    if (self != nullptr)
        runningAboutPage = nullptr;
}

void Toolbar::setGuiSize (int id)
{
    // One index, clamped once, for everything that follows.
    const int index = juce::jlimit (0, (int) editorInfo.sizes.size() - 1, id - firstSizeId);

    editorInfo.sizeIndex = index;
    // The message is asynchronous: the editor rescales later, on the message thread.
    editorInfo.sendChangeMessage();

    // The preference stores the percentage (the list's value), whereas the parameter stores the
    // index.
    core->getPreferenceManager().setPreference (kParameter_GlobalUISize,
                                                (double) editorInfo.sizes[(size_t) index]);

    // The index is mapped into 0..1 through the parameter's own range.
    if (auto* parameter = core->getParameterTree().getParameter (kParameter_GlobalUISize))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}

void Toolbar::switchAB()
{
    const bool bActive = abButton.getToggleState();

    // The toggle state is the newly chosen snapshot. When it is B, the live state is saved into A
    // and then B is loaded; the else branch does the reverse.
    if (bActive)
    {
        core->saveState (core->getAState(), true);
        core->loadState (core->getBState(), true);
    }
    else
    {
        core->saveState (core->getBState(), true);
        core->loadState (core->getAState(), true);
    }

    // Stored in the core so that a reopened toolbar starts with the same snapshot.
    core->setBStateActive (bActive);
    copyButton.setButtonText (bActive ? "copy to A" : "copy to B");
}

void Toolbar::copyAB()
{
    // Overwrites the inactive snapshot with the live state.
    core->saveState (abButton.getToggleState() ? core->getAState() : core->getBState(), true);
}

void Toolbar::buildPresetMenu()
{
    presetBox.clear();

    auto root = presetManager->getRootPresetDirectory();
    presetTree.extension = productInfo->presetExtension;
    // Ids from a previous build are dropped, so a stale id can no longer load a file.
    presetTree.idToPath.clear();

    int nextId = firstPresetId;
    // The preset files come first in the root menu, with ids counting up from firstPresetId; the
    // action items follow.
    presetTree.findFiles (root, *presetBox.getRootMenu(), nextId, true);

    presetBox.addItem ("Show Presets Folder...", showFolderId);
    presetBox.addSeparator();
    // Captured now, so Save writes to the file named in the item even if the current preset
    // changes before the click.
    savePath = presetManager->getPresetPath();
    presetBox.addItem ("Save - '" + presetManager->getPresetName() + "'", saveId);
    presetBox.addItem ("Save Preset As...", saveAsId);
    presetBox.addItem ("Load Preset...", loadId);
    presetBox.addItem ("Default Preset", defaultPresetId);
    presetBox.addSeparator();
}

void Toolbar::presetChanged (int id)
{
    if (id == showFolderId)
    {
        platform::revealFolder (presetManager->getRootPresetDirectory());
    }
    else if (id == saveId)
    {
        // Save into the file the item names. The current preset may have moved since the menu
        // was built: the default preset's fallback moves it without a broadcast, and a step or a
        // restored host state is broadcast only later. The location may come from a host chunk:
        // save there only when it is a preset file inside the preset folders, otherwise ask.
        if (juce::File::isAbsolutePath (savePath) && isSafeSaveTarget (juce::File (savePath)))
            presetManager->savePreset (juce::File (savePath));
        else
            startChooser (true);
    }
    else if (id == saveAsId || id == loadId)
    {
        startChooser (id == saveAsId);
    }
    else if (id == defaultPresetId)
    {
        presetManager->loadDefaultPreset();
    }
    else if (id >= firstPresetId)
    {
        // An id missing from the map loads nothing.
        const auto entry = presetTree.idToPath.find (id);

        if (entry != presetTree.idToPath.end())
            presetManager->loadPreset (juce::File (entry->second));
    }

    // Replaces whatever item the click selected with the current preset's name.
    showPresetName();
}

bool Toolbar::isSafeSaveTarget (const juce::File& file)
{
    // substring(1) drops the dot, and the comparison ignores case: "Mix.ABC" passes when
    // presetExtension is "abc".
    if (! file.getFileExtension().substring (1).equalsIgnoreCase (productInfo->presetExtension))
        return false;

    const auto target = resolvedPath (file);
    const auto root = resolvedPath (presetManager->getRootPresetDirectory());

    // Both paths must resolve, and the resolved target must lie inside the resolved root without
    // being a directory.
    return target != juce::File() && root != juce::File() && target.isAChildOf (root) && ! target.isDirectory();
}

void Toolbar::showPresetName()
{
    // Selects the first item quietly, then overwrites the displayed text with the preset name.
    presetBox.setSelectedId (presetBox.getNumItems() > 0 ? presetBox.getItemId (0) : 0, juce::dontSendNotification);
    presetBox.setText (presetManager->getPresetName(), juce::dontSendNotification);
}

void Toolbar::startChooser (bool save)
{
    const auto path = presetManager->getPresetPath();
    // A relative or empty path gives a default File, leaving the start location to the dialog.
    const auto initial = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // Held in a member because launchAsync returns at once, and the chooser must stay alive until
    // its callback has run.
    chooser = std::make_unique<juce::FileChooser> (save ? "Save Preset" : "Load Preset", initial,
                                                   "*." + productInfo->presetExtension, true, false, nullptr);

    const int chooserFlags = (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
                      | juce::FileBrowserComponent::canSelectFiles;

    // The callback chosen by mode is copied into the launcher's argument.
    chooserLauncher() (*chooser, chooserFlags, save ? saveCallback : loadCallback);
}
} // namespace korv
