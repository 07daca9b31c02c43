#pragma once

#include "core/CoreInterfaces.h"
#include "core/FileMenuTree.h"
#include "editor/EditorInfo.h"
#include "lookandfeel/ToolbarButtonLAFs.h"
#include "lookandfeel/ToolbarMenuLAFs.h"
#include "widgets/BlankButton.h"
#include "widgets/Vossel_Buttons.h"
#include "widgets/Vossel_RangeSlider.h"

#include <functional>
#include <memory>

class CustomLookAndFeel;

namespace korv
{
// The strip across the top of the editor: logo, product name, bypass, A/B with copy and the
// settings menu; for products that turn it on, a second row with the preset menu, preset
// arrows and undo/redo buttons.
class Toolbar : public IPreferenceManagerListener,
                public juce::Component,
                public juce::Button::Listener,
                public juce::ComboBox::Listener,
                public juce::ChangeListener,
                public juce::Timer
{
public:
    Toolbar (IPluginCore& core, int width, int height);
    ~Toolbar() override;

    void preferenceChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override {}
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void updateUndoStatus();
    void buildPresetMenu();
    void buildSettingsMenu();

    // Settings-menu ids.
    enum SettingsId
    {
        undoId = 1,
        redoId = 2,
        tooltipsId = 3,
        aboutId = 10,
        supportId = 11,
        firstSizeId = 1000
    };

    // Preset-menu ids.
    enum PresetId
    {
        showFolderId = 1,
        saveId = 2,
        saveAsId = 3,
        loadId = 4,
        defaultPresetId = 5,
        firstPresetId = 10000
    };

    // Builds the page that "About" runs modally. The about page replaces the default, which is
    // an empty dialog.
    using AboutPageFactory = std::function<std::unique_ptr<juce::Component> (std::shared_ptr<CustomLookAndFeel>)>;
    static AboutPageFactory& aboutPageFactory();

    // Starts a file chooser; replaceable so that tests can stand in for the dialog.
    using ChooserLauncher = std::function<void (juce::FileChooser&, int flags,
                                                std::function<void (const juce::FileChooser&)> callback)>;
    static ChooserLauncher& chooserLauncher();

    EditorInfo editorInfo;

    ferro::SettingsMenuLAF settingsMenuLAF;
    ferro::PresetMenuLAF presetMenuLAF;
    ferro::BypassButtonLAF bypassButtonLAF;
    ferro::ABButtonLAF abButtonLAF;
    ferro::CopyButtonLAF copyButtonLAF;
    ferro::NextPresetButtonLAF previousArrowLAF { 0 };
    ferro::NextPresetButtonLAF nextArrowLAF { 1 };
    ferro::UndoButtonLAF undoButtonLAF;

    KorvaneLogo logo;
    juce::Label productName;
    Vossel_ToggleButton bypassButton;
    Vossel_ToggleButton abButton;
    juce::TextButton copyButton;
    juce::ComboBox settingsBox;
    juce::ComboBox presetBox;
    Vossel_TextButton previousArrow;
    Vossel_TextButton nextArrow;
    juce::TextButton undoButton;
    juce::TextButton redoButton;
    Vossel_Component undoBacking;

private:
    IPluginCore* core;
    ProductInfo* productInfo;
    IPresetManager* presetManager;

    FileMenuTree presetTree;

    // The file the save item names, taken when the menu was built.
    juce::String savePath;

    std::function<void (const juce::FileChooser&)> loadCallback;
    std::function<void (const juce::FileChooser&)> saveCallback;
    std::unique_ptr<juce::FileChooser> chooser;

    // The about page while its modal loop runs, so that a toolbar destroyed meanwhile can end it.
    juce::Component::SafePointer<juce::Component> runningAboutPage;

    void switchAB();
    void copyAB();
    void undoOrRedo (bool redo);
    void settingsChanged (int id);
    void presetChanged (int id);
    void runAboutPage();
    void setGuiSize (int id);
    void showPresetName();
    void startChooser (bool save);
    void selectCurrentSize();
    bool isSafeSaveTarget (const juce::File& file);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toolbar)
};
} // namespace korv
