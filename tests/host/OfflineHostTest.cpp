// The offline host program, run as a user would run it.

#include "host/HostDoubles.h"
#include "support/TestEnvironment.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace dravik::test;

namespace
{
struct Run
{
    int exitCode = -1;
    juce::String output;   // stdout and stderr together
};

Run runHost (const juce::StringArray& arguments, const juce::File& workingFolder)
{
    // The program resolves relative paths against its working folder.
    const auto previous = juce::File::getCurrentWorkingDirectory();
    workingFolder.setAsCurrentWorkingDirectory();

    juce::StringArray command { DRAVIK_OFFLINE_HOST, "--plugin", DRAVIK_AAX_LIBRARY };
    command.addArray (arguments);
    juce::ChildProcess process;
    Run run;
    if (process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);
        run.exitCode = int (process.getExitCode());
    }
    previous.setAsCurrentWorkingDirectory();
    return run;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, unsigned (audio.getNumChannels()), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

struct WavContent
{
    juce::AudioBuffer<float> audio;
    double rate = 0.0;
    int bits = 0;
};

WavContent readWav (const juce::File& file)
{
    WavContent content;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return content;
    content.rate = reader->sampleRate;
    content.bits = int (reader->bitsPerSample);
    content.audio.setSize (int (reader->numChannels), int (reader->lengthInSamples));
    reader->read (&content.audio, 0, int (reader->lengthInSamples), 0, true, true);
    return content;
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    // Hidden folders are the desktop's caches, not the program's output.
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        if (! f.getFileName().startsWith ("."))
            names.add (f.getFileName());
    names.sort (false);
    return names;
}
} // namespace

TEST (OfflineHost, OutputHasTheInputsShapeAndBypassedItIsTheInputDelayedBy61Samples)
{
    const struct
    {
        int channels;
        double rate;
        int bits;
        int length;
    } shapes[] = { { 2, 48000.0, 32, 5000 }, { 1, 44100.0, 32, 777 }, { 2, 96000.0, 24, 4100 }, { 1, 22050.0, 16, 3000 } };

    const auto folder = testHome();
    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (juce::String (shape.channels) + " channels, " + juce::String (shape.bits) + " bits");
        const auto input = noise (shape.channels, shape.length, shape.length);
        writeWav (folder.getChildFile ("in.wav"), input, shape.rate, shape.bits);
        const auto original = readWav (folder.getChildFile ("in.wav"));   // as quantised in the file

        const auto run = runHost ({ "--set", "DravRozaz=0.5", "--set", "GlobalBypass=1", "--block", "300",
                                    "in.wav", "out.wav" }, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto out = readWav (folder.getChildFile ("out.wav"));
        ASSERT_EQ (out.audio.getNumChannels(), shape.channels);
        ASSERT_EQ (out.audio.getNumSamples(), shape.length);
        EXPECT_EQ (out.rate, shape.rate);
        EXPECT_EQ (out.bits, shape.bits);

        for (int ch = 0; ch < shape.channels; ++ch)
            for (int i = 0; i < shape.length; ++i)
                ASSERT_EQ (out.audio.getSample (ch, i), i < 61 ? 0.0f : original.audio.getSample (ch, i - 61))
                    << "channel " << ch << " sample " << i;
    }
}

TEST (OfflineHost, MasterBypassAndStateFilesWork)
{
    const auto folder = testHome();
    const auto input = noise (2, 48000 / 2, 3);
    writeWav (folder.getChildFile ("in.wav"), input, 48000.0, 32);

    // The host's bypass hands the input back as it is, in time with the processed stream.
    auto run = runHost ({ "--bypass", "--set", "DravRozaz=1", "in.wav", "bypassed.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto bypassed = readWav (folder.getChildFile ("bypassed.wav"));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.audio.getSample (ch, i), i >= 61 ? input.getSample (ch, i - 61) : 0.0f);

    // Settings saved with one render and restored in the next give the same audio.
    run = runHost ({ "--set", "DravRozaz=0.9", "--set", "InputGain=3", "--state-out", "state.bin", "in.wav", "a.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    run = runHost ({ "--state-in", "state.bin", "--progress", "in.wav", "b.wav" }, folder);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("100%"));

    const auto a = readWav (folder.getChildFile ("a.wav"));
    const auto b = readWav (folder.getChildFile ("b.wav"));
    ASSERT_EQ (a.audio.getNumSamples(), b.audio.getNumSamples());
    float difference = 0.0f, fromInput = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.audio.getNumSamples(); ++i)
        {
            difference = juce::jmax (difference, std::abs (a.audio.getSample (ch, i) - b.audio.getSample (ch, i)));
            fromInput = juce::jmax (fromInput, std::abs (a.audio.getSample (ch, i) - input.getSample (ch, i)));
        }
    EXPECT_EQ (difference, 0.0f);
    EXPECT_GT (fromInput, 0.01f);   // the settings did something
}

TEST (OfflineHost, BadInputGetsOneLineAndLeavesNoFileBehind)
{
    const auto folder = testHome();
    writeWav (folder.getChildFile ("in.wav"), noise (2, 2000), 48000.0, 32);
    writeWav (folder.getChildFile ("three.wav"), noise (3, 2000), 48000.0, 32);
    folder.getChildFile ("text.wav").replaceWithText ("this is not audio\n");
    folder.getChildFile ("empty.bin").create();
    const auto before = fileNamesIn (folder);

    const struct
    {
        const char* name;
        juce::StringArray arguments;
        const char* message;
    } cases[] = {
        { "missing input", { "missing.wav", "out.wav" }, "no such input file" },
        { "not a WAV file", { "text.wav", "out.wav" }, "is not a WAV file" },
        { "unknown parameter", { "--set", "DravNope=1", "in.wav", "out.wav" }, "unknown parameter ID" },
        { "value above range", { "--set", "DravRozaz=1.5", "in.wav", "out.wav" }, "out of range" },
        { "value below range", { "--set", "InputGain=-16", "in.wav", "out.wav" }, "out of range" },
        { "value not a number", { "--set", "DravRozaz=lots", "in.wav", "out.wav" }, "not a number" },
        { "missing state file", { "--state-in", "nowhere.bin", "in.wav", "out.wav" }, "cannot read the state file" },
        { "empty state file", { "--state-in", "empty.bin", "in.wav", "out.wav" }, "cannot read the state file" },
        { "state file is a folder", { "--state-in", ".", "in.wav", "out.wav" }, "cannot read the state file" },
        { "three channels", { "three.wav", "out.wav" }, "unsupported channel count 3" },
        { "block of zero", { "--block", "0", "in.wav", "out.wav" }, "--block" },
        { "no output folder", { "in.wav", "nowhere/out.wav" }, "no folder for the output file" },
        { "state out with unknown parameter", { "--state-out", "s.bin", "--set", "X=1", "in.wav", "out.wav" }, "unknown parameter" },
        { "output without input", { "in.wav" }, "give an input and an output" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto run = runHost (c.arguments, folder);
        EXPECT_NE (run.exitCode, 0);
        const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
        EXPECT_EQ (lines.size(), 1) << run.output;
        EXPECT_TRUE (run.output.startsWith ("dravik-offline: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (fileNamesIn (folder).joinIntoString (" "), before.joinIntoString (" "));
    }
}

TEST (OfflineHost, PrintsTheRegistration)
{
    const auto run = runHost ({ "--info" }, testHome());
    ASSERT_EQ (run.exitCode, 0) << run.output;
    for (const auto* text : { "com.Korvane.DravikFree", "manufacturer:    Korvane", "\"Dravik-Free\", \"Dravik-Free\"",
                              "0x10001 (1.0.1)", "Dynamics", "meters:        none",
                              "component 1:   mono -> mono, native 'jcbb', offline 'jybb'",
                              "component 2:   stereo -> stereo, native 'jccc', offline 'jycc'", "MasterBypassID",
                              "DravRozaz" })
        EXPECT_TRUE (run.output.contains (text)) << text << "\n" << run.output;
}

TEST (OfflineHost, DemoRendersTheDrumLoopAtSeveralSettings)
{
    const auto run = runHost ({ "--demo", "demo" }, testHome());
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto folder = testHome().getChildFile ("demo");
    const auto dry = readWav (folder.getChildFile ("demo-input.wav"));
    ASSERT_EQ (dry.audio.getNumChannels(), 2);

    auto crest = [] (const juce::AudioBuffer<float>& audio) {
        double sum = 0.0;
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                peak = juce::jmax (peak, std::abs (audio.getSample (ch, i)));
                sum += audio.getSample (ch, i) * audio.getSample (ch, i);
            }
        return peak / std::sqrt (sum / (audio.getNumChannels() * audio.getNumSamples()));
    };

    std::vector<double> crests;
    for (const auto* setting : { "0.00", "0.50", "1.00" })
    {
        const auto name = juce::String ("demo-rozaz-") + setting + ".wav";
        const auto wet = readWav (folder.getChildFile (name));
        ASSERT_EQ (wet.audio.getNumSamples(), dry.audio.getNumSamples()) << name;
        crests.push_back (crest (wet.audio));
        EXPECT_TRUE (run.output.contains (name)) << run.output;
    }
    EXPECT_LT (crests[0], crests[1]);
    EXPECT_GT (crests[2], crests[1]);
    EXPECT_TRUE (run.output.contains ("latency"));
    EXPECT_TRUE (run.output.contains (" 61\n")) << run.output;
}

TEST (OfflineHost, EditorSnapshotPaintsThePanelAtEveryGuiSizeWithoutADisplay)
{
    const auto folder = testConfigHome().getChildFile ("snapshots");
    ASSERT_TRUE (folder.createDirectory());

    // The editor is drawn off-screen: the program gets no display at all.
    struct NoDisplay
    {
        NoDisplay() { unsetenv ("DISPLAY"); }
        ~NoDisplay()
        {
            if (display.isNotEmpty())
                setenv ("DISPLAY", display.toRawUTF8(), 1);
        }
        const juce::String display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});
    };
    std::optional<NoDisplay> noDisplay (std::in_place);

    const struct
    {
        const char* size;   // the GlobalUISize choice, none for the default
        int width, height;
        float scale;
    } cases[] = { { nullptr, 383, 444, 1.0f }, { "0", 306, 355, 0.8f }, { "1", 383, 444, 1.0f },
                  { "2", 478, 555, 1.25f }, { "3", 574, 666, 1.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.size != nullptr ? c.size : "default");
        const auto png = folder.getChildFile ("editor.png");
        png.deleteFile();
        juce::StringArray arguments { "--editor-snapshot", "editor.png" };
        if (c.size != nullptr)
            arguments.addArray ({ "--set", juce::String ("GlobalUISize=") + c.size });

        const auto run = runHost (arguments, folder);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.isEmpty()) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        // A probe on the Rozaz knob's gold arc (left of its centre, at 0 %), in design
        // coordinates scaled to the size.
        const auto probe = image.getPixelAt (juce::roundToInt (125.0f * c.scale), juce::roundToInt (158.0f * c.scale));
        EXPECT_EQ (probe.getARGB(), 0xffbfa575u) << probe.toDisplayString (true);
    }

    noDisplay.reset();

    const auto bad = runHost ({ "--editor-snapshot", "no-such-folder/editor.png" }, folder);
    EXPECT_EQ (bad.exitCode, 1);
    EXPECT_TRUE (bad.output.contains ("no folder")) << bad.output;
    const auto badSize = runHost ({ "--editor-snapshot", "editor.png", "--set", "GlobalUISize=9" }, folder);
    EXPECT_EQ (badSize.exitCode, 1);
    EXPECT_TRUE (badSize.output.contains ("out of range")) << badSize.output;
}
