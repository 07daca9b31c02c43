/*
 * Tests the preset manager, which loads, saves and steps through preset XML files under the
 * product folder and hands their content to its listeners. RecordingListener plays the core: on
 * load it records the name in the Parameters child, and on save it adds such a child.
 * ChangeCounter counts change broadcasts, which arrive only when messages are pumped. The
 * fixture's presets member is built from preferences, which is declared first and so is
 * constructed first. preset() writes a file whose Parameters name is its own base name, so each
 * recorded load shows which file was read.
 */
#include "core/GlobalIds.h"
#include "core/PreferenceManager.h"
#include "core/PresetManager.h"
#include "platform/MessageBox.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

using namespace dravik::test;

namespace
{
// Stands in for the core: records what it is given and adds a "Parameters" child on save.
struct RecordingListener : korv::PresetManagerListener
{
    void handlePresetLoad (juce::XmlElement* element, bool fromHost) override
    {
        // An accepted preset without a Parameters child is recorded as "<no parameters>", so it
        // still counts as exactly one load.
        loaded.add (element->getChildByName ("Parameters") != nullptr
                        ? element->getChildByName ("Parameters")->getStringAttribute ("name")
                        : juce::String ("<no parameters>"));
        // These flags latch: once any call passes true they stay true.
        anyFromHost = anyFromHost || fromHost;
    }

    void handlePresetSave (juce::XmlElement* element, bool withLocation) override
    {
        auto* parameters = element->createNewChildElement ("Parameters");
        parameters->setAttribute ("name", "saved");
        ++saves;
        anyWithLocation = anyWithLocation || withLocation;
    }

    juce::StringArray loaded;
    int saves = 0;
    bool anyFromHost = false;
    bool anyWithLocation = false;
};

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

juce::String presetText (const juce::String& name, const juce::String& tag = "Korvane",
                         const juce::String& product = "Dravik")
{
    // Gives a declaration ending in CRLF and version 1.0.1. The default tag and product match
    // dravikProductInfo, so only the arguments a case changes can make it invalid.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<" + tag + " product=\"" + product
           + "\" version=\"1.0.1\"><Parameters name=\"" + name + "\"/></" + tag + ">";
}

class Presets : public ::testing::Test
{
protected:
    void SetUp() override { presets.addChangeListener (&changes); }
    void TearDown() override
    {
        // Also runs when a test never added the listener, which relies on removing an absent
        // listener being harmless.
        presets.removeListener (&listener);
        presets.removeChangeListener (&changes);
    }

    // A preset file named after its own base name, so a load shows which file it was.
    juce::File preset (const juce::String& relativePath)
    {
        const auto file = presets.getFactoryPresetDirectory().getChildFile (relativePath);
        return writeFile (file, presetText (file.getFileNameWithoutExtension()));
    }

    void startAt (const juce::File& file)
    {
        presets.setPresetPath (file.getFullPathName());
        // Clears the record, so the checks count only loads after the start point.
        listener.loaded.clear();
    }

    juce::String stepAndName (korv::StepDirection direction)
    {
        presets.stepToNextPreset (direction);
        return presets.getPresetName();
    }

    ProductInfo info = dravikProductInfo();
    korv::PreferenceManager preferences { info };
    korv::PresetManager presets { info, preferences };
    RecordingListener listener;
    ChangeCounter changes;
};
} // namespace

TEST_F (Presets, FoldersLieUnderTheProductFolderAndAreNotCreated)
{
    const auto root = testConfigHome().getChildFile ("Korvane/Dravik");

    EXPECT_EQ (presets.getRootPresetDirectory(), root);
    EXPECT_EQ (presets.getFactoryPresetDirectory(), root.getChildFile ("Presets"));
    EXPECT_EQ (presets.getUserPresetDirectory(), root.getChildFile ("User"));
    EXPECT_FALSE (root.exists());
    EXPECT_EQ (presets.getPresetPath(), juce::String());
}

TEST_F (Presets, RecognitionComparesTagAndProductExactlyAndIgnoresVersion)
{
    const auto folder = presets.getUserPresetDirectory();
    folder.getChildFile ("a folder.kv").createDirectory();

    struct Case { const char* name; juce::String content; bool accepted; };
    // The tag and the product attribute must match exactly, including case. The version may differ
    // or be absent, and the product attribute must be present.
    const Case cases[] {
        { "valid", presetText ("p"), true },
        { "other version", "<Korvane product=\"Dravik\" version=\"9.9\"><Parameters name=\"p\"/></Korvane>", true },
        { "no version", "<Korvane product=\"Dravik\"><Parameters name=\"p\"/></Korvane>", true },
        { "no declaration, no children", "<Korvane product=\"Dravik\"/>", true },
        { "tag in other case", presetText ("p", "korvane"), false },
        { "other tag", presetText ("p", "Maker"), false },
        { "product in other case", presetText ("p", "Korvane", "dravik"), false },
        { "other product", presetText ("p", "Korvane", "Other"), false },
        { "product missing", "<Korvane version=\"1.0.1\"><Parameters name=\"p\"/></Korvane>", false },
        { "malformed xml", "<Korvane product=\"Dravik\"><Parameters", false },
        { "not xml", "just some text", false },
        { "empty file", "", false },
    };

    presets.addListener (&listener);
    int i = 0;

    for (const auto& c : cases)
    {
        listener.loaded.clear();
        const auto before = presets.getPresetPath();
        // Each case gets its own file, so an accepted path always differs from the one before it.
        // A rejected file leaves the path at the last accepted one.
        const auto file = writeFile (folder.getChildFile ("case" + juce::String (i++) + ".kv"), c.content);

        presets.loadPreset (file);

        EXPECT_EQ (listener.loaded.size(), c.accepted ? 1 : 0) << c.name;
        EXPECT_EQ (presets.getPresetPath(), c.accepted ? file.getFullPathName() : before) << c.name;
    }

    // Nothing at all, a folder, a missing file: nothing happens, nothing is broadcast.
    pumpMessages();
    changes.count = 0;
    listener.loaded.clear();
    const auto before = presets.getPresetPath();

    // An empty File, a folder whose name ends in .kv, and a file that does not exist.
    for (const auto& file : { juce::File(), folder.getChildFile ("a folder.kv"), folder.getChildFile ("missing.kv") })
        presets.loadPreset (file);

    pumpMessages();
    EXPECT_TRUE (listener.loaded.isEmpty());
    EXPECT_EQ (presets.getPresetPath(), before);
    EXPECT_EQ (changes.count, 0);
}

TEST_F (Presets, SavedPresetIsWrittenAsJuceWritesXml)
{
    presets.addListener (&listener);
    const auto file = presets.getUserPresetDirectory().getChildFile ("Mine.kv");
    presets.getUserPresetDirectory().createDirectory();

    presets.savePreset (file);

    const auto bytes = readBytes (file);
    // Every line must end in CRLF: once the CRLF pairs are removed, no lone LF or CR may remain.
    EXPECT_TRUE (bytes.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << bytes;
    EXPECT_TRUE (bytes.contains ("<Korvane product=\"Dravik\" version=\"1.0.1\">\r\n")) << bytes;
    EXPECT_TRUE (bytes.contains ("<Parameters name=\"saved\"/>")) << bytes;
    EXPECT_EQ (bytes.replace ("\r\n", "").indexOfChar ('\n'), -1) << "a bare LF";
    EXPECT_EQ (bytes.replace ("\r\n", "").indexOfChar ('\r'), -1) << "a bare CR";

    EXPECT_EQ (listener.saves, 1);
    // A plain savePreset passes false for withLocation.
    EXPECT_FALSE (listener.anyWithLocation);
    EXPECT_EQ (presets.getPresetPath(), file.getFullPathName());
    // The saved file becomes the current preset, and its name is the file name without its
    // extension.
    EXPECT_EQ (presets.getPresetName(), "Mine");

    // What was saved is read back as a preset of this product.
    listener.loaded.clear();
    presets.loadPreset (file);
    EXPECT_EQ (listener.loaded, juce::StringArray ({ "saved" }));
    EXPECT_FALSE (listener.anyFromHost);
}

TEST_F (Presets, FailedSaveShowsTheWarningAndKeepsTheCurrentPreset)
{
    std::vector<std::pair<juce::String, juce::String>> boxes;
    // Warnings go to this lambda while recorder is in scope, so the test can count them and read
    // their text.
    korv::platform::ScopedWarningNotifier recorder ([&] (const juce::String& title, const juce::String& text)
                                                    { boxes.emplace_back (title, text); });

    const auto current = preset ("Current.kv");
    startAt (current);
    presets.addListener (&listener);

    // The parent folder is missing, and the save must not create it.
    presets.savePreset (testConfigHome().getChildFile ("no such folder/x.kv"));
    // The target is an existing folder, so this save fails as well.
    presets.savePreset (presets.getFactoryPresetDirectory());

    ASSERT_EQ (boxes.size(), 2u);
    EXPECT_EQ (boxes[0].first, "PluginCore");
    EXPECT_EQ (boxes[0].second, "Unable to save preset to the chosen location. This may be a permissions problem. "
                                "Please check permissions on the chosen location.");
    EXPECT_EQ (presets.getPresetPath(), current.getFullPathName());
    // The listener was asked for content both times: the XML is built before the write fails.
    EXPECT_EQ (listener.saves, 2);
    EXPECT_FALSE (testConfigHome().getChildFile ("no such folder").exists());
}

TEST_F (Presets, SetPresetPathBroadcastsLaterAndMergesChanges)
{
    presets.setPresetPath ("/a/b/One.kv");
    // Two changes before any pump merge into one broadcast.
    presets.setPresetPath ("/a/b/Two.KV");

    EXPECT_EQ (changes.count, 0);
    EXPECT_EQ (presets.getPresetPath(), "/a/b/Two.KV");
    // The upper-case ".KV" extension is still stripped from the name.
    EXPECT_EQ (presets.getPresetName(), "Two");

    pumpMessages();
    EXPECT_EQ (changes.count, 1);

    // A relative path from a host state names no file.
    presets.setPresetPath ("relative/Three.kv");
    // A relative path clears the current path instead of being kept.
    EXPECT_EQ (presets.getPresetPath(), juce::String());
}

TEST_F (Presets, StepsWithinOneFolderIgnoringCaseAndWrapsAround)
{
    const auto a = preset ("Solo/a.kv");
    preset ("Solo/B.kv");
    preset ("Solo/c.KV");
    preset ("Solo/notes.txt");
    presets.addListener (&listener);

    startAt (a);
    // a, B and c are ordered without regard to case, notes.txt is skipped, and stepping past c
    // wraps back to a.
    EXPECT_EQ (stepAndName (korv::next), "B");
    EXPECT_EQ (stepAndName (korv::next), "c");
    EXPECT_EQ (stepAndName (korv::next), "a");
    EXPECT_EQ (stepAndName (korv::previous), "c");
    EXPECT_EQ (stepAndName (korv::previous), "B");
    EXPECT_EQ (listener.loaded, juce::StringArray ({ "B", "c", "a", "c", "B" }));
}

TEST_F (Presets, StepsAcrossSiblingFoldersSkippingThoseWithoutDirectPresets)
{
    const auto bassFirst = preset ("Bass/b1.kv");
    preset ("Bass/b2.kv");
    preset ("Deep/inner/d1.kv");  // presets only further down: skipped
    preset ("drums/D1.KV");       // upper-case extension, lower-case folder name
    preset ("drums/d2.kv");
    const auto keysLast = preset ("Keys/k2.kv");
    preset ("Keys/k1.kv");
    writeFile (presets.getFactoryPresetDirectory().getChildFile ("Loose.kv"), presetText ("Loose"));
    presets.addListener (&listener);

    startAt (keysLast);
    // k2 sorts last in the last folder, so next wraps to the first file of Bass. Deep has no
    // presets of its own, and Loose lies in the root, so neither is visited.
    EXPECT_EQ (stepAndName (korv::next), "b1");
    EXPECT_EQ (stepAndName (korv::next), "b2");
    EXPECT_EQ (stepAndName (korv::next), "D1");
    EXPECT_EQ (stepAndName (korv::next), "d2");
    EXPECT_EQ (stepAndName (korv::next), "k1");

    startAt (bassFirst);
    // Stepping back from the first preset wraps to the last file of the last folder.
    EXPECT_EQ (stepAndName (korv::previous), "k2");
    EXPECT_EQ (stepAndName (korv::previous), "k1");
    EXPECT_EQ (stepAndName (korv::previous), "d2");
}

TEST_F (Presets, SteppingWithoutACurrentPresetInItsFolderDoesNothing)
{
    preset ("Solo/a.kv");
    presets.addListener (&listener);

    // With no current path, stepping changes nothing.
    presets.stepToNextPreset (korv::next);
    EXPECT_EQ (presets.getPresetPath(), juce::String());

    // When the current file has vanished, the path is kept and nothing is loaded.
    startAt (presets.getFactoryPresetDirectory().getChildFile ("Solo/gone.kv"));
    presets.stepToNextPreset (korv::previous);
    EXPECT_TRUE (presets.getPresetPath().endsWith ("gone.kv"));
    EXPECT_TRUE (listener.loaded.isEmpty());
}

TEST_F (Presets, DefaultPresetFallsBackToTheFactoryFileWhenThePreferredOneIsGone)
{
    const auto factoryDefault = preset ("Default/Default Preset.kv");
    const auto mine = preset ("Mine/Preferred.kv");
    presets.addListener (&listener);
    listener.loaded.clear();

    // The preferred preset is loaded while it exists.
    preferences.setPreference (korv::kDefaultPresetPreference, mine.getFullPathName());
    // A preferred path that exists is loaded into the listener and becomes the current path.
    presets.loadDefaultPreset();
    EXPECT_EQ (listener.loaded, juce::StringArray ({ "Preferred" }));
    EXPECT_EQ (presets.getPresetPath(), mine.getFullPathName());

    pumpMessages();
    changes.count = 0;
    listener.loaded.clear();
    mine.deleteFile();

    // Once the preferred file is gone, the factory default becomes the current path, but the test
    // expects no load into the listener and no broadcast.
    presets.loadDefaultPreset();
    pumpMessages();

    EXPECT_EQ (presets.getPresetPath(), factoryDefault.getFullPathName());
    EXPECT_TRUE (listener.loaded.isEmpty());
    EXPECT_EQ (changes.count, 0);
}

TEST_F (Presets, CurrentPresetAsDefaultStoresItsPath)
{
    const auto mine = preset ("Mine/Preferred.kv");
    startAt (mine);

    presets.setCurrentPresetAsDefault();

    EXPECT_EQ (preferences.getPreference (korv::kDefaultPresetPreference, juce::String()), mine.getFullPathName());
}

TEST_F (Presets, AddingAListenerLoadsTheCurrentPresetIntoAllListeners)
{
    preset ("Default/Default Preset.kv");
    presets.loadDefaultPreset();
    pumpMessages();
    changes.count = 0;

    RecordingListener other;
    presets.addListener (&listener);
    presets.addListener (&other);
    // Adding a listener loads the current preset into every listener registered so far. Adding
    // listener gives it one load, and adding other gives both another, so listener holds two
    // entries.
    EXPECT_EQ (listener.loaded, juce::StringArray ({ "Default Preset", "Default Preset" }));

    // Again: still one entry each, and the current preset is loaded into both once more.
    presets.addListener (&listener);
    presets.addListener (nullptr);
    EXPECT_EQ (listener.loaded.size(), 3);
    // The nullptr add loads nothing, so the counts stay at three and two.
    EXPECT_EQ (other.loaded.size(), 2);

    presets.removeListener (&other);
    presets.removeListener (&other);
    presets.loadResetPreset();
    preset ("Factory Reset.kv");
    // The first reset load finds no Factory Reset.kv and loads nothing. The second loads it into
    // listener only, since other was removed.
    presets.loadResetPreset();
    EXPECT_EQ (listener.loaded.size(), 4);
    EXPECT_EQ (listener.loaded[3], "Factory Reset");
    EXPECT_EQ (other.loaded.size(), 2);

    pumpMessages();
    // Reloading into new listeners broadcasts nothing, so the single broadcast comes from
    // switching to Factory Reset.
    EXPECT_EQ (changes.count, 1);
}
