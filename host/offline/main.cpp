// dravik-offline: a command-line host for the plug-in's registration library. It loads the
// library through its exported entry points, prints what it registers, renders WAV files
// offline through it, and without an input file renders a drum loop of its own as a demo.

#include "host/aax/PluginIdentity.h"
#include "host/aax/StemFormats.h"
#include "host/offline/DemoSignal.h"
#include "host/offline/EditorSnapshot.h"
#include "host/offline/OfflineRender.h"
#include "modules/DravikFreeParameterIds.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

using namespace korv::aax;
using namespace korv::offline;

namespace
{
constexpr const char* programName = "dravik-offline";
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;
constexpr double progressThresholdSeconds = 10.0;

const char* const usageText =
    "usage: dravik-offline [--plugin LIBRARY] --info\n"
    "       dravik-offline [--plugin LIBRARY] [options] INPUT.wav OUTPUT.wav\n"
    "       dravik-offline [--plugin LIBRARY] [--demo DIR]\n"
    "       dravik-offline [--plugin LIBRARY] --editor-snapshot FILE.png [--set ID=VALUE...]\n"
    "\n"
    "With no input file, renders a drum loop of its own at several Rozaz settings into DIR\n"
    "(--demo or --out-dir; default ./dravik-demo) and prints peak, RMS, crest factor and latency.\n"
    "\n"
    "options:\n"
    "  --set ID=VALUE     set a parameter to a plain value (e.g. --set DravRozaz=0.8); repeatable\n"
    "  --bypass           turn the host's Master Bypass on\n"
    "  --block N          host block size in samples (default 1024)\n"
    "  --state-in FILE    restore the plug-in's state chunk from FILE before rendering\n"
    "  --state-out FILE   save the plug-in's state chunk to FILE after rendering\n"
    "  --progress         always show the progress bar (it shows by itself for long files)\n"
    "  --editor-snapshot FILE.png  paint the plug-in's editor into FILE.png (no display needed)\n";

struct Options
{
    std::string pluginPath = DRAVIK_DEFAULT_PLUGIN_PATH;
    bool info = false;
    bool help = false;
    bool masterBypass = false;
    bool forceProgress = false;
    int blockSize = 1024;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string stateIn, stateOut, outDir, editorSnapshot;
    std::vector<std::string> files;
};

int fail (const std::string& message, int code = exitFailure)
{
    std::cerr << programName << ": " << message << std::endl;
    return code;
}

std::optional<Options> parse (int argc, char** argv, std::string& error)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&] () -> std::optional<std::string> {
            if (i + 1 >= argc)
            {
                error = "option " + arg + " needs a value";
                return std::nullopt;
            }
            return std::string (argv[++i]);
        };

        if (arg == "--help" || arg == "-h")
            options.help = true;
        else if (arg == "--info")
            options.info = true;
        else if (arg == "--bypass")
            options.masterBypass = true;
        else if (arg == "--progress")
            options.forceProgress = true;
        else if (arg == "--plugin" || arg == "--state-in" || arg == "--state-out" || arg == "--out-dir" || arg == "--demo"
                 || arg == "--set" || arg == "--block" || arg == "--editor-snapshot")
        {
            const auto v = value();
            if (! v)
                return std::nullopt;

            if (arg == "--plugin")
                options.pluginPath = *v;
            else if (arg == "--state-in")
                options.stateIn = *v;
            else if (arg == "--state-out")
                options.stateOut = *v;
            else if (arg == "--out-dir" || arg == "--demo")
                options.outDir = *v;
            else if (arg == "--editor-snapshot")
                options.editorSnapshot = *v;
            else if (arg == "--set")
            {
                const auto equals = v->find ('=');
                if (equals == std::string::npos || equals == 0)
                {
                    error = "--set takes ID=VALUE, not \"" + *v + "\"";
                    return std::nullopt;
                }
                options.sets.emplace_back (v->substr (0, equals), v->substr (equals + 1));
            }
            else
            {
                const juce::String text (*v);
                const auto digits = text.containsOnly ("0123456789") && text.isNotEmpty() && text.length() <= 9;
                options.blockSize = digits ? text.getIntValue() : 0;
                if (options.blockSize < 1 || options.blockSize > 1048576)
                {
                    error = "--block takes a whole number of samples from 1 to 1048576, not \"" + *v + "\"";
                    return std::nullopt;
                }
            }
        }
        else if (arg.size() > 1 && arg[0] == '-')
        {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        else
            options.files.push_back (arg);
    }

    if (options.files.size() == 1 || options.files.size() > 2)
    {
        error = "give an input and an output WAV file, or none for the demo";
        return std::nullopt;
    }
    return options;
}

std::string hexVersion (std::uint32_t version)
{
    return "0x" + juce::String::toHexString ((int) version).paddedLeft ('0', 5).toStdString() + " ("
         + std::to_string (version >> 16) + "." + std::to_string ((version >> 8) & 0xff) + "."
         + std::to_string (version & 0xff) + ")";
}

void printRegistration (const RecordingCollection& collection)
{
    std::cout << "manufacturer:    " << collection.manufacturerName << "\n"
              << "package names:   ";
    for (size_t i = 0; i < collection.packageNames.size(); ++i)
        std::cout << (i > 0 ? ", " : "") << '"' << collection.packageNames[i] << '"';
    std::cout << "\npackage version: " << hexVersion (collection.packageVersion) << "\n";

    for (const auto& effect : collection.effects)
    {
        std::cout << "effect:          " << effect.id << "\n  names:         ";
        for (size_t i = 0; i < effect.names.size(); ++i)
            std::cout << (i > 0 ? ", " : "") << '"' << effect.names[i] << '"';
        std::cout << "\n  category:      ";
        for (size_t i = 0; i < effect.categories.size(); ++i)
            std::cout << (i > 0 ? ", " : "") << categoryText (effect.categories[i]);
        std::cout << "\n  meters:        " << (effect.meters.empty() ? "none" : "");
        for (const auto& [id, name] : effect.meters)
            std::cout << id << " (" << name << ") ";
        std::cout << "\n  instance class: " << effect.instanceClass << "\n";

        int number = 1;
        for (const auto& component : effect.components)
        {
            const auto in = StemFormat (component.get (Property::inputStemFormat));
            const auto out = StemFormat (component.get (Property::outputStemFormat));
            std::cout << "  component " << number++ << ":   " << stemFormatName (in) << " -> " << stemFormatName (out)
                      << ", native " << fourCharText (std::uint32_t (component.get (Property::nativePluginId)))
                      << ", offline " << fourCharText (std::uint32_t (component.get (Property::audioSuitePluginId)))
                      << ", manufacturer " << fourCharText (std::uint32_t (component.get (Property::manufacturerId)))
                      << ", product " << fourCharText (std::uint32_t (component.get (Property::productId)))
                      << ", bypass " << (component.get (Property::canBypass) == 1 ? "yes" : "no")
                      << ", multi-mono " << (component.get (Property::supportsMultiMono) == 1 ? "yes" : "no")
                      << "\n";
        }
    }
}

void printParameters (IPluginInstance& instance)
{
    std::cout << "parameters (ID, name, plain range, default):\n";
    for (int i = 0; i < instance.numParameters(); ++i)
    {
        ParameterInfo info;
        if (instance.getParameterInfo (i, &info) != kOk)
            continue;
        double defaultPlain = 0.0;
        instance.normalisedToPlain (i, info.defaultNormalised, &defaultPlain);
        char text[128] = {};
        instance.getParameterText (i, info.defaultNormalised, text, sizeof (text));
        std::cout << "  " << juce::String (info.id).paddedRight (' ', 20) << " " << juce::String (info.name).paddedRight (' ', 16)
                  << juce::String (info.minimumPlain) << " to " << juce::String (info.maximumPlain)
                  << ", default " << juce::String (defaultPlain) << " (" << text << ")\n";
    }
}

class ProgressBar
{
public:
    explicit ProgressBar (bool shown) : visible (shown) {}

    ~ProgressBar()
    {
        if (visible && lastPercent >= 0)
            std::cerr << std::endl;
    }

    void update (double fraction)
    {
        const int percent = juce::jlimit (0, 100, int (fraction * 100.0));
        if (! visible || percent == lastPercent)
            return;
        lastPercent = percent;
        constexpr int width = 40;
        const int filled = percent * width / 100;
        std::cerr << "\rrendering [" << std::string (size_t (filled), '#') << std::string (size_t (width - filled), '.')
                  << "] " << percent << "%" << std::flush;
    }

private:
    bool visible;
    int lastPercent = -1;
};

int runInfo (const Options& options)
{
    std::string error;
    auto session = OfflineSession::load (options.pluginPath, error);
    if (session == nullptr)
        return fail (error);

    printRegistration (session->registration());
    if (session->openInstance (2, 48000.0, error) || session->openInstance (1, 48000.0, error))
        printParameters (session->instance());
    return 0;
}

int runFile (const Options& options)
{
    std::string error;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outputFile = cwd.getChildFile (options.files[1]);
    const auto stateFile = options.stateOut.empty() ? juce::File() : cwd.getChildFile (options.stateOut);
    if (! outputFile.getParentDirectory().isDirectory())
        return fail ("no folder for the output file " + outputFile.getFullPathName().toStdString());
    if (stateFile != juce::File() && ! stateFile.getParentDirectory().isDirectory())
        return fail ("no folder for the state file " + stateFile.getFullPathName().toStdString());

    AudioFileData input;
    if (! readWavFile (cwd.getChildFile (options.files[0]), input, error))
        return fail (error);

    auto session = OfflineSession::load (options.pluginPath, error);
    if (session == nullptr)
        return fail (error);

    if (! session->openInstance (input.audio.getNumChannels(), input.sampleRate, error))
        return fail (error);

    if (! options.stateIn.empty()
        && ! session->loadState (cwd.getChildFile (options.stateIn), error))
        return fail (error);

    for (const auto& [id, value] : options.sets)
        if (! session->setParameter (id, value, error))
            return fail (error);

    if (options.masterBypass && ! session->setParameter (korv::aax::identity::masterBypassId, "1", error))
        return fail (error);

    AudioFileData output;
    output.sampleRate = input.sampleRate;
    output.bitsPerSample = input.bitsPerSample;
    {
        const bool longFile = input.audio.getNumSamples() > input.sampleRate * progressThresholdSeconds;
        ProgressBar bar (options.forceProgress || longFile);
        if (! session->render (input.audio, output.audio, options.blockSize,
                               [&bar] (double fraction) { bar.update (fraction); }, error))
            return fail (error);
    }

    juce::MemoryBlock state;
    if (! options.stateOut.empty() && ! session->saveState (state, error))
        return fail (error);

    // Both files are complete before either is put in place; on any failure the temporary
    // files go and nothing is left behind.
    juce::TemporaryFile outputTemporary (outputFile);
    if (! writeWavInto (outputTemporary.getFile(), output, error))
        return fail (error);

    std::optional<juce::TemporaryFile> stateTemporary;
    if (stateFile != juce::File())
    {
        stateTemporary.emplace (stateFile);
        if (! stateTemporary->getFile().replaceWithData (state.getData(), state.getSize()))
            return fail ("cannot write " + stateFile.getFullPathName().toStdString());
    }

    if (! outputTemporary.overwriteTargetFileWithTemporary())
        return fail ("cannot write " + outputFile.getFullPathName().toStdString());
    if (stateTemporary && ! stateTemporary->overwriteTargetFileWithTemporary())
        return fail ("cannot write " + stateFile.getFullPathName().toStdString());
    return 0;
}

int runEditorSnapshot (const Options& options)
{
    std::string error;
    auto session = OfflineSession::load (options.pluginPath, error);
    if (session == nullptr || ! session->openInstance (2, 48000.0, error))
        return fail (error);

    for (const auto& [id, value] : options.sets)
        if (! session->setParameter (id, value, error))
            return fail (error);

    const auto image = renderEditorSnapshot (*session, error);
    if (! image.isValid()
        || ! writePngFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.editorSnapshot), image, error))
        return fail (error);
    return 0;
}

int runDemo (const Options& options)
{
    constexpr double sampleRate = 48000.0;
    constexpr double seconds = 4.0;
    const float rozazSettings[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (
        options.outDir.empty() ? juce::String ("dravik-demo") : juce::String (options.outDir));
    if (! folder.createDirectory())
        return fail ("cannot create the folder " + folder.getFullPathName().toStdString());

    std::string error;
    AudioFileData dry;
    dry.sampleRate = sampleRate;
    dry.bitsPerSample = 32;
    dry.audio = makeDemoDrumLoop (sampleRate, seconds, 2);
    if (! writeWavFile (folder.getChildFile ("demo-input.wav"), dry, error))
        return fail (error);

    auto decibels = [] (float gain) {
        return juce::String (juce::Decibels::gainToDecibels (gain, -150.0f), 2).paddedLeft (' ', 10);
    };
    auto row = [&] (const juce::String& setting, const juce::String& file, const Levels& levels, const juce::String& latency) {
        std::cout << setting.paddedRight (' ', 8) << file.paddedRight (' ', 24) << decibels (levels.peak)
                  << decibels (levels.rms) << decibels (levels.rms > 0.0f ? levels.peak / levels.rms : 1.0f)
                  << latency.paddedLeft (' ', 10) << "\n";
    };

    std::cout << "Dravik-Free offline demo: a " << seconds << " s drum loop at " << sampleRate << " Hz, written to "
              << folder.getFullPathName() << "\n\n"
              << juce::String ("Rozaz").paddedRight (' ', 8) << juce::String ("file").paddedRight (' ', 24)
              << juce::String ("peak dBFS").paddedLeft (' ', 10) << juce::String ("RMS dBFS").paddedLeft (' ', 10)
              << juce::String ("crest dB").paddedLeft (' ', 10) << juce::String ("latency").paddedLeft (' ', 10) << "\n";
    row ("input", "demo-input.wav", measureLevels (dry.audio), "-");

    for (const auto rozaz : rozazSettings)
    {
        // A fresh instance per setting, so every render starts from the same state.
        auto session = OfflineSession::load (options.pluginPath, error);
        if (session == nullptr)
            return fail (error);
        if (! session->openInstance (dry.audio.getNumChannels(), sampleRate, error)
            || ! session->setParameter (korv::kParameter_DravRozaz.toStdString(), juce::String (rozaz).toStdString(), error))
            return fail (error);

        AudioFileData wet;
        wet.sampleRate = sampleRate;
        wet.bitsPerSample = 32;
        if (! session->render (dry.audio, wet.audio, options.blockSize, {}, error))
            return fail (error);

        const auto name = "demo-rozaz-" + juce::String (rozaz, 2) + ".wav";
        if (! writeWavFile (folder.getChildFile (name), wet, error))
            return fail (error);

        row (juce::String (rozaz, 2), name, measureLevels (wet.audio), juce::String (session->instance().latencySamples()));
    }
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    std::string error;
    const auto options = parse (argc, argv, error);
    if (! options)
        return fail (error + " (see --help)", exitUsage);

    if (options->help)
    {
        std::cout << usageText;
        return 0;
    }

    if (options->info)
        return runInfo (*options);
    if (! options->editorSnapshot.empty())
        return runEditorSnapshot (*options);
    if (options->files.empty())
        return runDemo (*options);
    return runFile (*options);
}
