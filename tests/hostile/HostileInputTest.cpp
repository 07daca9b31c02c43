#include "plugin/PluginProcessor.h"
#include "core/GlobalIds.h"
#include "core/OutsideText.h"
#include "core/OutsideXml.h"
#include "modules/DravikFreeParameterIds.h"
#include "platform/ApplicationDataFolder.h"
#include "support/StateChunks.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Hostile and damaged input through the three readers of outside XML (the host's state chunk,
// preset files, the preferences file): nothing crashes, nothing waits, nothing changes that
// should not, and nothing is written over.

namespace
{
using dravik::test::stateChunk;

const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

juce::File productFolder() { return korv::platform::productFolder ("Korvane", "Dravik"); }
juce::File settingsFile() { return productFolder().getChildFile ("Dravik.settings"); }

float raw (DravikAudioProcessor& p, const juce::String& id)
{
    return p.core.getParameterTree().getRawParameterValue (id)->load();
}

void setRaw (DravikAudioProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.core.getParameterTree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

double secondsFor (const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

std::string nest (int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<n>";
    for (int i = 0; i < levels; ++i)
        s += "</n>";
    return s;
}

// Content under a root: a Rozaz value whose "PARAM" holds a nest, `depth` levels in all.
std::string parametersNestedTo (int depth, const std::string& value = "0.9")
{
    return "<Parameters><PARAM id=\"DravRozaz\" value=\"" + value + "\">" + nest (depth - 3) + "</PARAM></Parameters>";
}

std::string stateText (const std::string& content) { return "<Dravik PresetLocation=\"/from/state.kv\">" + content + "</Dravik>"; }
std::string presetText (const std::string& content) { return "<Korvane product=\"Dravik\" version=\"1.0.1\">" + content + "</Korvane>"; }

// Building an instance costs time of its own (much more in a sanitizer build): a hostile file
// may add at most a second to it.
double secondsToBuildAnInstance()
{
    return secondsFor ([] { DravikAudioProcessor p; });
}

// Text cases shared by the chunk and the preset file: whether each is taken, and the Rozaz value
// it leaves (0.3 before; 0.5 is the default).
struct TextCase
{
    std::string name;
    std::string content; // under the root element
    bool taken;
    float rozaz;
    std::string prolog = {};
};

std::vector<TextCase> contentCases()
{
    const std::string padding (2 << 20, ' ');
    std::vector<TextCase> cases {
        { "nested 10 deep", parametersNestedTo (10), true, 0.9f },
        { "nested 32 deep", parametersNestedTo (32), true, 0.9f },
        { "nested 33 deep", parametersNestedTo (33), false, 0.3f },
        { "nested 1,000 deep", parametersNestedTo (1000), false, 0.3f },
        { "nested 100,000 deep", parametersNestedTo (100000), false, 0.3f },
        { "2 MiB of text", parametersNestedTo (4) + padding, false, 0.3f },
        { "an entity from a document type", "<Parameters><PARAM id=\"DravRozaz\" value=\"&e;\"/></Parameters>", false, 0.3f,
          "<!DOCTYPE r [<!ENTITY e \"0.9\">]>" },
        { "an entity that is not predefined", "<Parameters><PARAM id=\"DravRozaz\" value=\"&e;\"/></Parameters>", false, 0.3f },
        { "an attribute without '=' that hides a nest", "<Parameters><PARAM id=\"DravRozaz\" value=\"0.9\" x \"" + nest (50000) + "\"/></Parameters>", false, 0.3f },
        { "malformed UTF-8 in a value", parametersNestedTo (4, "0.9\xc3"), false, 0.3f },
        { "an unfinished entity", "<Parameters><PARAM id=\"DravRozaz\" value=\"0.9&amp\"/></Parameters>", false, 0.3f },
    };

    // Values that are no number a float holds leave the default, not 0 or a value past every clamp.
    for (auto value : { "junk", "", "0,5", "1e300", "NaN", "inf" })
        cases.push_back ({ std::string ("the value \"") + value + "\"", parametersNestedTo (3, value), true, 0.5f });

    return cases;
}

struct BadFile
{
    std::string name;
    std::function<juce::File (const juce::File&)> make; // turns the path into the bad thing
};

std::vector<BadFile> badFiles()
{
    return {
        { "/dev/zero", [] (const juce::File& f) { f.getParentDirectory().createDirectory(); juce::File ("/dev/zero").createSymbolicLink (f, true); return f; } },
        { "a FIFO", [] (const juce::File& f) { f.getParentDirectory().createDirectory(); ::mkfifo (f.getFullPathName().toRawUTF8(), 0644); return f; } },
        { "a folder", [] (const juce::File& f) { f.createDirectory(); return f; } },
        { "a file of more than 1 MiB", [] (const juce::File& f) { f.getParentDirectory().createDirectory(); f.replaceWithText (juce::String::repeatedString (" ", (1 << 20) + 1)); return f; } },
    };
}
} // namespace

TEST (HostileInput, StateChunksReturnAtOnceAndChangeNothingTheyShouldNot)
{
    for (const auto& c : contentCases())
    {
        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", 0.3f);
        const auto path = p.core.getPresetManager().getPresetPath();
        const auto bytes = stateChunk (declaration.toStdString() + c.prolog + stateText (c.content));

        EXPECT_LT (secondsFor ([&] { p.setStateInformation (bytes.data(), (int) bytes.size()); }), 1.0) << c.name;
        EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), c.rozaz) << c.name;
        EXPECT_EQ (p.core.getPresetManager().getPresetPath(), c.taken ? "/from/state.kv" : path) << c.name;
    }
}

TEST (HostileInput, TruncatedUtf8AtTheEndOfAChunkIsRefused)
{
    // "VC2!", length 4, "<a>" and a lone lead byte: JUCE's reader went one byte past the data.
    const char bytes[] = { 'V', 'C', '2', '!', 4, 0, 0, 0, '<', 'a', '>', (char) 0xc3 };
    static_assert (sizeof (bytes) == 12);

    // A copy on the heap of exactly that size, so that a sanitiser sees any read past it.
    std::unique_ptr<char[]> exact (new char[sizeof (bytes)]);
    std::memcpy (exact.get(), bytes, sizeof (bytes));

    DravikAudioProcessor p;
    setRaw (p, "DravRozaz", 0.3f);
    p.setStateInformation (exact.get(), (int) sizeof (bytes));
    EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), 0.3f);

    // The same with a whole two-byte character is plain XML again (and names no parameter).
    const auto whole = stateChunk (stateText (parametersNestedTo (4, "0.9")) + "\xc3\xa9");
    p.setStateInformation (whole.data(), (int) whole.size());
    EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), 0.9f);
}

TEST (HostileInput, AStateWhosePresetLocationAloneIsDamagedLoadsItsValuesWithoutIt)
{
    for (const auto& c : dravik::test::damagedStates())
    {
        DravikAudioProcessor p;
        setRaw (p, korv::kParameter_DravRozaz, 0.3f);
        const auto path = p.core.getPresetManager().getPresetPath();
        const auto bytes = stateChunk (c.text);

        p.setStateInformation (bytes.data(), (int) bytes.size());
        EXPECT_FLOAT_EQ (raw (p, korv::kParameter_DravRozaz), c.loads ? 0.9f : 0.3f) << c.name;
        EXPECT_EQ (p.core.getPresetManager().getPresetPath(), path) << c.name;
    }
}

TEST (HostileInput, WhatIsSavedUnderAHomeFolderThatIsNoTextReadsBack)
{
    // Every path of the plug-in lies under it, the current preset's among them.
    dravik::test::useHomeThatIsNoText();
    DravikAudioProcessor source;
    const auto location = source.core.getPresetManager().getPresetPath();
    ASSERT_FALSE (korv::isValidUtf8 (location.toRawUTF8(), location.getNumBytesAsUTF8())) << location;

    // The state passes the reader's checks as it is, and another instance takes its values.
    setRaw (source, korv::kParameter_DravRozaz, 0.8f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);
    EXPECT_NE (korv::parseOutsideXml (static_cast<const char*> (state.getData()) + 8, state.getSize() - 8), nullptr);
    DravikAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (raw (restored, korv::kParameter_DravRozaz), 0.8f);

    // Made the default preset, the location is left out of the preferences file, which takes
    // the next preference as before.
    auto& preferences = source.core.getPreferenceManager();
    source.core.getPresetManager().setCurrentPresetAsDefault();
    preferences.setPreference ("GlobalUISize", 125.0);
    EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 125.0);
    EXPECT_EQ (preferences.getPreference (korv::kDefaultPresetPreference, juce::String ("none")), "none");
}

TEST (HostileInput, PresetFilesReturnAtOnceAndLoadNothingTheyShouldNot)
{
    const auto file = productFolder().getChildFile ("User/Hostile.kv");

    for (const auto& c : contentCases())
    {
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (declaration + c.prolog + presetText (c.content)));

        DravikAudioProcessor p;
        setRaw (p, "DravRozaz", 0.3f);
        auto& presets = p.core.getPresetManager();
        const auto before = presets.getPresetPath();

        EXPECT_LT (secondsFor ([&] { presets.loadPreset (file); }), 1.0) << c.name;
        EXPECT_FLOAT_EQ (raw (p, "DravRozaz"), c.rozaz) << c.name;
        EXPECT_EQ (presets.getPresetPath(), c.taken ? file.getFullPathName() : before) << c.name;
    }
}

TEST (HostileInput, PresetPathsThatAreNoRegularFileCountAsNoPreset)
{
    const double buildTime = secondsToBuildAnInstance();
    const auto factoryDefault = productFolder().getChildFile ("Presets/Default/Default Preset.kv");
    auto cases = badFiles();
    cases.push_back ({ "/dev/zero itself", [] (const juce::File&) { return juce::File ("/dev/zero"); } });
    cases.push_back ({ "a file without read permission", [] (const juce::File& f)
    {
        f.getParentDirectory().createDirectory();
        f.replaceWithText (presetText (parametersNestedTo (4)));
        ::chmod (f.getFullPathName().toRawUTF8(), 0);
        return f;
    } });

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        const auto bad = c.make (productFolder().getChildFile ("User/bad" + juce::String ((int) i) + ".kv"));
        // Only a process that may read whatever it likes (root) reads the unreadable file.
        const bool readable = c.name == "a file without read permission" && ::access (bad.getFullPathName().toRawUTF8(), R_OK) == 0;

        // As the default preset named by the preferences: every instance reads it when built.
        settingsFile().getParentDirectory().createDirectory();
        settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"DefaultPreset\" val=\"" + bad.getFullPathName() + "\"/></PROPERTIES>");
        std::unique_ptr<DravikAudioProcessor> p;
        EXPECT_LT (secondsFor ([&] { p = std::make_unique<DravikAudioProcessor>(); }), 1.0 + buildTime) << c.name;
        EXPECT_FLOAT_EQ (raw (*p, "DravRozaz"), readable ? 0.9f : 0.5f) << c.name;
        EXPECT_EQ (p->core.getPresetManager().getPresetPath(),
                   readable ? bad.getFullPathName() : factoryDefault.getFullPathName()) << c.name;

        // As the preset location restored from a host's state, then read.
        setRaw (*p, "DravRozaz", 0.3f);
        const auto state = stateChunk ("<Dravik PresetLocation=\"" + bad.getFullPathName().toStdString() + "\"/>");
        p->setStateInformation (state.data(), (int) state.size());
        auto& presets = p->core.getPresetManager();
        EXPECT_EQ (presets.getPresetPath(), bad.getFullPathName()) << c.name;
        EXPECT_LT (secondsFor ([&] { presets.loadPreset (juce::File (presets.getPresetPath())); }), 1.0) << c.name;
        EXPECT_FLOAT_EQ (raw (*p, "DravRozaz"), readable ? 0.9f : 0.3f) << c.name;
    }
}

TEST (HostileInput, PreferencesFilesThatAreRefusedGiveDefaultsAndAreNotWrittenOver)
{
    const double buildTime = secondsToBuildAnInstance();
    struct Case
    {
        std::string name;
        std::function<void()> make;
    };

    const auto properties = [] (const std::string& entries) { return declaration + "<PROPERTIES>" + entries + "</PROPERTIES>"; };
    const auto withText = [] (const juce::String& text) { return [text] { settingsFile().replaceWithText (text); }; };
    const std::string size125 = "<VALUE name=\"GlobalUISize\" val=\"125\"/>";

    std::vector<Case> cases;
    for (auto& bad : badFiles())
        cases.push_back ({ bad.name, [bad] { bad.make (settingsFile()); } });
    for (int depth : { 33, 1000, 100000 })
        cases.push_back ({ "nested " + std::to_string (depth) + " deep",
                           withText (properties (size125 + "<VALUE name=\"x\">" + nest (depth - 2) + "</VALUE>")) });
    cases.push_back ({ "malformed UTF-8", withText (properties (size125) + "\xc3") });
    // JUCE's save would parse such a value as XML again, without bounds.
    for (int depth : { 1000, 100000 })
    {
        std::string escaped;
        for (int i = 0; i < depth; ++i)
            escaped += "&lt;n&gt;";
        cases.push_back ({ "a value that is XML text " + std::to_string (depth) + " deep",
                           withText (properties (size125 + "<VALUE name=\"x\" val=\"" + escaped + "\"/>")) });
    }

    for (const auto& c : cases)
    {
        productFolder().createDirectory();
        c.make();
        struct stat before {};
        ::lstat (settingsFile().getFullPathName().toRawUTF8(), &before);
        // Only a regular file is read here: the test must not block on the FIFO either.
        juce::MemoryBlock contents;
        if (S_ISREG (before.st_mode))
            settingsFile().loadFileAsData (contents);

        std::unique_ptr<DravikAudioProcessor> p;
        EXPECT_LT (secondsFor ([&] { p = std::make_unique<DravikAudioProcessor>(); }), 1.0 + buildTime) << c.name;
        EXPECT_EQ (raw (*p, "GlobalUISize"), 1.0f) << c.name; // the default 100 %

        auto& preferences = p->core.getPreferenceManager();
        EXPECT_LT (secondsFor ([&] { preferences.setPreference ("GlobalUISize", 80.0); }), 1.0) << c.name;
        EXPECT_EQ (preferences.getPreference ("GlobalUISize", 100.0), 100.0) << c.name;
        p.reset();

        struct stat after {};
        ::lstat (settingsFile().getFullPathName().toRawUTF8(), &after);
        EXPECT_EQ (after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ (after.st_ino, before.st_ino) << c.name;
        juce::MemoryBlock now;
        if (S_ISREG (after.st_mode))
            settingsFile().loadFileAsData (now);
        // Compared as bytes: JUCE's == is undefined on two empty blocks, and its text asserts on bad UTF-8.
        EXPECT_TRUE (now.getSize() == contents.getSize()
                     && (now.isEmpty() || std::memcmp (now.getData(), contents.getData(), now.getSize()) == 0)) << c.name;

        settingsFile().deleteRecursively();
    }

    // A file without read permission is refused too, unless this process may read anything.
    settingsFile().replaceWithText (properties (size125));
    ::chmod (settingsFile().getFullPathName().toRawUTF8(), 0);
    const bool readable = ::access (settingsFile().getFullPathName().toRawUTF8(), R_OK) == 0;
    DravikAudioProcessor p;
    EXPECT_EQ (raw (p, "GlobalUISize"), readable ? 2.0f : 1.0f);
}

TEST (HostileInput, GuiSizePreferencesThatAreNoNumberGiveTheDefault)
{
    struct Case { std::string text; float index; };
    for (const auto& c : { Case { "junk", 1.0f }, Case { "", 1.0f }, Case { "0,5", 1.0f }, Case { "nan", 1.0f },
                           Case { "inf", 1.0f }, Case { "1e300", 3.0f }, Case { "-1e300", 0.0f }, Case { "125", 2.0f } })
    {
        productFolder().createDirectory();
        settingsFile().replaceWithText ("<PROPERTIES><VALUE name=\"GlobalUISize\" val=\"" + c.text + "\"/></PROPERTIES>");
        DravikAudioProcessor p;
        EXPECT_EQ (raw (p, "GlobalUISize"), c.index) << c.text;
    }
}

TEST (HostileInput, AHugePresetLocationIsNoPathAndReturnsAtOnce)
{
    // JUCE's clean-up of "/./" parts would take minutes on a megabyte of them.
    std::string location = "/";
    for (int i = 0; i < 300000; ++i)
        location += "./";
    DravikAudioProcessor p;
    const auto bytes = stateChunk ("<Dravik PresetLocation=\"" + location + "x.kv\"/>");
    EXPECT_LT (secondsFor ([&] { p.setStateInformation (bytes.data(), (int) bytes.size()); }), 1.0);
    EXPECT_EQ (p.core.getPresetManager().getPresetPath(), "");
}

TEST (HostileInput, NonFiniteInputSamplesCountAsSilence)
{
    // A NaN, an Inf and a -Inf burst, then normal audio: the output equals, bit for bit, that of the
    // same input with those samples at 0, bypassed or not (by the parameter or by the host), mono
    // or stereo.
    const int length = 24000, block = 512;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    for (int channels : { 1, 2 })
    {
        for (int bypass : { 0, 1, 2 }) // off, "GlobalBypass", the host's own bypass
        {
            juce::AudioBuffer<float> clean (channels, length);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < length; ++i)
                    clean.setSample (ch, i, 0.4f * std::sin (0.013f * (float) i * (float) (ch + 1)) * (i % 4000 < 200 ? 1.0f : 0.3f));

            auto hostile = clean;
            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < 64; ++i)
                {
                    const float bad[] = { nan, inf, -inf };
                    for (int burst = 0; burst < 3; ++burst)
                    {
                        const int at = 1000 + burst * 3000 + ch * 100 + i;
                        hostile.setSample (ch, at, bad[burst]);
                        clean.setSample (ch, at, 0.0f);
                    }
                }
            }

            auto run = [&] (juce::AudioBuffer<float> audio)
            {
                DravikAudioProcessor p;
                juce::AudioProcessor::BusesLayout layout;
                const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
                layout.inputBuses.add (set);
                layout.outputBuses.add (set);
                EXPECT_TRUE (p.setBusesLayout (layout));
                setRaw (p, "DravRozaz", 0.8f);
                setRaw (p, "GlobalBypass", bypass == 1 ? 1.0f : 0.0f);
                p.prepareToPlay (48000.0, block);
                juce::MidiBuffer midi;
                for (int start = 0; start < length; start += block)
                {
                    juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), channels, start, juce::jmin (block, length - start));
                    if (bypass == 2)
                        p.processBlockBypassed (part, midi);
                    else
                        p.processBlock (part, midi);
                }
                return audio;
            };

            const auto expected = run (clean);
            const auto got = run (hostile);
            for (int ch = 0; ch < channels; ++ch)
            {
                for (int i = 0; i < length; ++i)
                {
                    const auto g = got.getSample (ch, i), e = expected.getSample (ch, i);
                    ASSERT_TRUE (std::isfinite (g)) << channels << " channels, bypass " << bypass << ", sample " << i;
                    ASSERT_EQ (std::memcmp (&g, &e, sizeof (float)), 0) << channels << " channels, bypass " << bypass << ", sample " << i;
                }
            }
            EXPECT_GT (got.getMagnitude (0, length - 4000, 4000), 0.05f);
        }
    }
}

TEST (HostileInput, HugeFiniteInputSamplesLeaveTheOutputFinite)
{
    // One sample near the float limit at either input-gain extreme: the output stays finite and,
    // once the filters have forgotten it, equals that of the same audio with the sample at 0.
    const int length = 72000, block = 512, at = 4800, compareFrom = 48000;

    auto run = [&] (float inputDb, float huge)
    {
        juce::AudioBuffer<float> audio (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                audio.setSample (ch, i, 0.4f * std::sin (0.013f * (float) i * (float) (ch + 1)));
        for (int ch = 0; ch < 2; ++ch)
            audio.setSample (ch, at + ch, huge);

        DravikAudioProcessor p;
        setRaw (p, kParameter_GlobalInputFader, inputDb);
        p.prepareToPlay (48000.0, block);
        juce::MidiBuffer midi;
        for (int start = 0; start < length; start += block)
        {
            juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, start, juce::jmin (block, length - start));
            p.processBlock (part, midi);
        }
        return audio;
    };

    const float biggest = std::numeric_limits<float>::max();
    for (float inputDb : { -15.0f, 15.0f })
    {
        const auto expected = run (inputDb, 0.0f);
        for (float huge : { biggest, -biggest, 3.0e38f, 1.0e30f })
        {
            const auto got = run (inputDb, huge);
            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < length; ++i)
                    ASSERT_TRUE (std::isfinite (got.getSample (ch, i))) << inputDb << " dB, " << huge << ", sample " << i;
                for (int i = compareFrom; i < length; ++i)
                    ASSERT_NEAR (got.getSample (ch, i), expected.getSample (ch, i), 1.0e-4f) << inputDb << " dB, " << huge << ", sample " << i;
            }
            EXPECT_GT (got.getMagnitude (0, compareFrom, length - compareFrom), 0.05f);
        }
    }
}

TEST (HostileInput, NonFiniteParameterValuesFromAHostChangeNothingHeard)
{
    // A host sending these is warned by JUCE's range conversion; what we do with them is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    // Each parameter set to NaN, +inf or -inf from another thread, over and over while the audio
    // runs, both as setValueNotifyingHost and as the wrappers do it: the output equals, bit for bit,
    // that of an instance that never saw those values, and the next finite value applies as usual.
    const int block = 512, hostileBlocks = 24, laterBlocks = 16;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();

    juce::AudioBuffer<float> input (2, block * (hostileBlocks + laterBlocks));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (ch, i, 0.4f * std::sin (0.013f * (float) i * (float) (ch + 1)) * (i % 4000 < 200 ? 1.0f : 0.3f));

    // hostile null: the reference, which sets nothing but the later finite value.
    auto run = [&] (int parameterIndex, const float* hostile)
    {
        DravikAudioProcessor p;
        // Inside every range, so that either end would be heard.
        setRaw (p, korv::kParameter_DravRozaz, 0.8f);
        setRaw (p, kParameter_GlobalInputFader, 3.0f);
        setRaw (p, kParameter_GlobalOutputVolume, -2.0f);
        p.prepareToPlay (48000.0, block);

        auto* parameter = p.getParameters()[parameterIndex];
        auto audio = input;
        juce::MidiBuffer midi;
        auto render = [&] (int first, int count)
        {
            for (int b = first; b < first + count; ++b)
            {
                juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 2, b * block, block);
                p.processBlock (part, midi);
            }
        };

        std::atomic<bool> stop { false };
        std::atomic<int> writes { 0 };
        std::thread host;
        if (hostile != nullptr)
        {
            host = std::thread ([&, value = *hostile]
            {
                while (! stop)
                {
                    if (writes % 2 == 0)
                    {
                        parameter->setValueNotifyingHost (value);
                    }
                    else
                    {
                        parameter->setValue (value);
                        parameter->sendValueChangedMessageToListeners (value);
                    }
                    ++writes;
                }
            });
            while (writes < 2)
                std::this_thread::yield();
        }

        render (0, hostileBlocks);
        stop = true;
        if (host.joinable())
            host.join();

        parameter->setValueNotifyingHost (1.0f);
        render (hostileBlocks, laterBlocks);
        return audio;
    };

    DravikAudioProcessor names;
    const auto& parameters = names.getParameters();
    ASSERT_GE (parameters.size(), 16);
    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[index])->getParameterID();
        const auto expected = run (index, nullptr);
        for (float hostile : { nan, inf, -inf })
        {
            const auto got = run (index, &hostile);
            int firstDifference = -1;
            for (int ch = 0; ch < 2 && firstDifference < 0; ++ch)
                for (int i = 0; i < got.getNumSamples() && firstDifference < 0; ++i)
                    if (std::memcmp (got.getReadPointer (ch, i), expected.getReadPointer (ch, i), sizeof (float)) != 0)
                        firstDifference = i;
            EXPECT_EQ (firstDifference, -1) << id << " set to " << hostile;
        }
    }
}

TEST (HostileInput, AStateSavedWhileAHostHoldsNonFiniteValuesKeepsWhatIsHeard)
{
    // A host sending these is warned by JUCE's range conversion; what we do with them is tested.
    const dravik::test::AllowJuceAssertion hostValues ("juce_NormalisableRange.h:253");
    // Saved while the host holds NaN or an infinity in Rozaz and the bypass, the state brings back
    // the values the audio was using, not the defaults or an end of a range.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float hostile : { nan, inf, -inf })
    {
        DravikAudioProcessor source;
        setRaw (source, korv::kParameter_DravRozaz, 0.8f);
        setRaw (source, kParameter_GlobalInputFader, 3.0f);
        setRaw (source, kParameter_GlobalBypass, hostile > 0.0f ? 0.0f : 1.0f);
        for (auto* id : { &korv::kParameter_DravRozaz, &kParameter_GlobalBypass })
            source.core.getParameterTree().getParameter (*id)->setValueNotifyingHost (hostile);

        juce::MemoryBlock state;
        source.getStateInformation (state);
        DravikAudioProcessor restored;
        restored.setStateInformation (state.getData(), (int) state.getSize());

        EXPECT_FLOAT_EQ (raw (restored, korv::kParameter_DravRozaz), 0.8f) << hostile;
        EXPECT_EQ (raw (restored, kParameter_GlobalInputFader), 3.0f) << hostile;
        EXPECT_EQ (raw (restored, kParameter_GlobalBypass), hostile > 0.0f ? 0.0f : 1.0f) << hostile;
    }
}
